#pragma once
// The program's pictures, compiled into the program from images.qrc. Each is found by its resource
// name ("TEACHERMIC" opens as ":/TEACHERMIC"); the same drawing at twice the size, for screens with a
// device pixel ratio above 1, is stored under the name followed by "@2x".

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace Pictures {

// Registers the compiled pictures. Safe to call more than once. The functions below call it; code that
// opens ":/NAME" itself calls it once before (the resources of a static archive are otherwise only
// linked in when something refers to them).
void init();

// The picture for a screen with the given device pixel ratio: the "@2x" drawing above 1, marked with
// ratio 2 so that it takes the same room as the plain one. A null pixmap for an unknown name.
QPixmap pixmap(const QString& name, qreal devicePixelRatio);
// The same drawing as an image, premultiplied; any thread may read it. The first screen's pictures come
// from raw copies without decoding. QPixmap::fromImage of it equals pixmap(name, devicePixelRatio).
QImage image(const QString& name, qreal devicePixelRatio);

// Both drawings of a picture in one icon, for icon buttons; Qt picks the one the screen needs.
QIcon icon(const QString& name);

// The application icon at 16, 32, 48, 64, 128 and 256 pixels, for the windows and the task bar.
QIcon appIcon();

} // namespace Pictures
