// The configuration dialog's layout units, in which its controls and their spaces are measured.
#pragma once

#include <QFontMetrics>
#include <QString>

// Layout units: a quarter of the average character width across and an eighth of the line height down, so that
// the dialog keeps its proportions at any font size.
inline int unitsAcross(const QFontMetrics& metrics, int units)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int averageWidth = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return units * averageWidth / 4;
}

inline int unitsDown(const QFontMetrics& metrics, int units)
{
    return units * metrics.height() / 8;
}
