/*
 * Supplies the about box with its icon and contact address, and passes links on to the desktop.
 * The address is fixed when the program is compiled, and the link is built from the same function
 * that gives the text. The icon comes from the art if any can be added, and is otherwise painted
 * in memory.
 */
#include "platform/linux/about.h"

#include "resources/art.h"
#include "resources/catalogue.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>

#ifndef VELLOMAR_CONTACT
#error "VELLOMAR_CONTACT must name the contact address"
#endif

namespace {

// A small climber on a rock face, for a build without the saver's art.
QIcon drawnIcon()
{
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 132, 112));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    painter.setBrush(QColor(96, 80, 64));
    // These four centres are also the outer ends of the limb lines below, so a hold and its limb
    // must be moved together.
    for (const QPointF hold : {QPointF(16, 14), QPointF(46, 10), QPointF(12, 48), QPointF(50, 52)})
        painter.drawEllipse(hold, 4, 3);
    QPen rope(QColor(220, 30, 30), 2.5);
    painter.setPen(rope);
    painter.setBrush(Qt::NoBrush);
    // The rope is drawn before the torso, whose round cap then covers the rope's start at (32,
    // 40).
    painter.drawPath([] {
        QPainterPath path(QPointF(32, 40));
        path.cubicTo(QPointF(40, 50), QPointF(24, 56), QPointF(30, 62));
        return path;
    }());
    QPen limb(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(limb);
    painter.drawPolyline(QPolygonF({QPointF(16, 14), QPointF(22, 24), QPointF(29, 26)}));
    painter.drawPolyline(QPolygonF({QPointF(46, 10), QPointF(42, 22), QPointF(35, 26)}));
    painter.drawPolyline(QPolygonF({QPointF(12, 48), QPointF(20, 42), QPointF(28, 40)}));
    painter.drawPolyline(QPolygonF({QPointF(50, 52), QPointF(44, 44), QPointF(36, 40)}));
    painter.setPen(QPen(QColor(230, 200, 0), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(32, 27), QPointF(32, 39));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(32, 19), 4.5, 5);
    // Painting must end before the icon takes the pixmap.
    painter.end();
    return QIcon(picture);
}

} // namespace

QString contactAddress()
{
    return QStringLiteral(VELLOMAR_CONTACT);
}

QUrl contactLink()
{
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    // By default setPath takes decoded text, so a percent sign in the address stands for itself.
    link.setPath(contactAddress());
    return link;
}

void openUrlOnDesktop(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

QIcon saverIcon()
{
    QIcon icon;
    const art::Series& small = art::series(art::Kind::Icon);
    // An empty path is skipped; if neither path adds a picture, the icon stays null and the drawn
    // one is returned.
    for (const QString& path : {art::resourcePath(small.first), art::largeIconPath()}) {
        if (!path.isEmpty())
            icon.addFile(path);
    }
    return icon.isNull() ? drawnIcon() : icon;
}
