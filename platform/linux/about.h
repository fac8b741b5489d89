// What the configuration dialog's about box shows: the saver's icon and the contact address, with the link that
// writes to it.
#pragma once

#include <QIcon>
#include <QString>
#include <QUrl>
#include <functional>

// The contact address of the about box and the mailto: link built from it alone.
QString contactAddress();
QUrl contactLink();

// Hands a link to the desktop (the mail program for mailto:).
using UrlOpener = std::function<void(const QUrl& url)>;

// The stock opener: QDesktopServices::openUrl.
void openUrlOnDesktop(const QUrl& url);

// The saver's icon from the program's art, or the drawn one when the art is not built in.
QIcon saverIcon();
