#include "resources/art.h"

#include <QFile>

namespace art {

namespace {

QString existing(const QString& path)
{
    return QFile::exists(path) ? path : QString();
}

}  // namespace

QString bitmapPath(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    return existing(QStringLiteral(":/art/%1.png").arg(name.toLower()));
}

QString resourcePath(int id)
{
    if (id == 100)
        return existing(QStringLiteral(":/art/icon100.png"));
    if (id >= 118 && id <= 124)
        return existing(QStringLiteral(":/art/chalk%1.png").arg(id));
    if (id == 125)
        return existing(QStringLiteral(":/art/gauge125.png"));
    if (id >= 1000 && id <= 1009)
        return existing(QStringLiteral(":/art/hold%1.png").arg(id));
    return {};
}

QString largeIconPath()
{
    return existing(QStringLiteral(":/art/icon256.png"));
}

}  // namespace art
