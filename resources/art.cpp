#include "resources/art.h"

#include "resources/catalogue.h"

#include <QFile>

namespace art {

namespace {

QString existing(const QString& path)
{
    return QFile::exists(path) ? path : QString();
}

// Where a picture of the series lies among the program's resources, if the build has it.
QString compiledIn(const Series& s, int32_t number)
{
    return existing(QStringLiteral(":/art/") + QString::fromStdString(fileName(s, number)));
}

} // namespace

QString bitmapPath(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    return existing(QStringLiteral(":/art/%1.png").arg(name.toLower()));
}

QString resourcePath(int id)
{
    for (const Series& s : kCatalogue) {
        if (s.kind != Kind::RockTile && s.kind != Kind::LargeIcon && s.holds(id))
            return compiledIn(s, id);
    }
    return {};
}

QString largeIconPath()
{
    const Series& large = series(Kind::LargeIcon);
    return compiledIn(large, large.first);
}

} // namespace art
