// SPDX-License-Identifier: MIT
// Draws Folivant's pictures from one description each, in a 32 x 32 space: the six action
// pictures at 32 x 32 and, as NAME@2x.png, at 64 x 64, and the application's own icon at each
// SIZE as SIZE.png and, from the same description in vector primitives only, as scalable.svg.
// RGBA PNG files with a transparent background and a gamma chunk.
// usage: drawicons IMAGES_FOLDER APPLICATION_ICON_FOLDER SIZE...
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QtEndian>
#include <cstdio>
#include <functional>

namespace {

// Paints small pictures with one function each and writes them as PNG and SVG files. main() hands
// the drawing functions to writeIcon(), which scales the painter, encodes the image in memory, has
// withGamma() put in a chunk and writes the result; writeScalableIcon() runs a drawing function on
// an SVG generator and then corrects the size in the file. The functions paint from back to front,
// so the order of their calls decides what covers what. Pen and brush stay set from one shape to
// the next, so a new shape must set whichever it needs changed.
const QColor outlineDark(46, 52, 54);
const QColor outlineGrey(96, 102, 106);
const QColor paperWhite(255, 255, 255);
const QColor paperBlue(214, 228, 244);
const QColor skyBlue(164, 204, 240);
const QColor blueGrey(92, 120, 150);

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    // addPolygon() leaves the outline open; without this the pen would not draw the edge from the
    // last point to the first.
    path.closeSubpath();
    return path;
}

// Must be called before the shape itself is drawn, which then covers all but the rim of the
// shadow. Two flat copies stand in for a blur: with alpha 45 the second has 22, and where they
// overlap the black comes to about 63 of 255. save() and restore() give the caller its pen, brush
// and position back.
void softShadow(QPainter &p, const QPainterPath &shape, QPointF offset, int alpha)
{
    p.save();
    p.translate(offset);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, alpha));
    p.drawPath(shape);
    // Adds to the first shift: an offset of 1.2 puts the second copy at 1.7.
    p.translate(QPointF(0.5, 0.5));
    p.setBrush(QColor(0, 0, 0, alpha / 2));
    p.drawPath(shape);
    p.restore();
}

// A sheet in slight perspective, its top-right corner folded over.
void drawSheet(QPainter &p, QRectF box, QColor light, QColor shade, QColor outline, qreal rise)
{
    // For drawNew(), 15 wide with a rise of 1, the fold is 4.8, so the cut corner runs from (18.7,
    // 2.82) to (23.5, 7.3).
    const qreal fold = box.width() * 0.32;
    // The left corners are moved down and the right ones stay; the lower edge slants 0.6 times as
    // much as the upper, which gives the perspective.
    const QPointF topLeft = box.topLeft() + QPointF(0, rise);
    const QPointF topRight = box.topRight();
    const QPointF bottomRight = box.bottomRight();
    const QPointF bottomLeft = box.bottomLeft() + QPointF(0, rise * 0.6);
    // The rise is taken in proportion, so that this point lies on the straight line from topLeft
    // to topRight and the upper edge has no kink.
    const QPointF foldStart = topRight + QPointF(-fold, rise * fold / box.width());
    const QPointF foldEnd = topRight + QPointF(0, fold);
    // The top-right corner itself is left out; the dog-ear drawn below fills part of the cut.
    const QPainterPath sheet = polygonPath({topLeft, foldStart, foldEnd, bottomRight, bottomLeft});

    softShadow(p, sheet, QPointF(1.2, 1.2), 45);

    QLinearGradient paper(box.topRight(), box.bottomLeft());
    paper.setColorAt(0.0, light);
    // The same colour at 0 and 0.55 keeps the upper right plain, and the shading begins past the
    // middle.
    paper.setColorAt(0.55, light);
    paper.setColorAt(1.0, shade);
    p.setBrush(paper);
    p.setPen(QPen(outline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(sheet);

    // The tip of the turned corner, inside the sheet: with a fold of 4.8 it lies 0.58 right of
    // foldStart and 4.56 below it. The triangle is outlined with the pen still set from the sheet.
    const QPointF crease = foldStart + QPointF(fold * 0.12, fold * 0.95);
    QLinearGradient dogEar(foldStart, foldEnd);
    dogEar.setColorAt(0.0, QColor(238, 238, 236));
    dogEar.setColorAt(1.0, QColor(172, 178, 182));
    p.setBrush(dogEar);
    p.drawPath(polygonPath({foldStart, foldEnd, crease}));
}

void drawNew(QPainter &p)
{
    drawSheet(p, QRectF(8.5, 2.5, 15.0, 26.5), paperWhite, paperBlue, outlineDark, 1.0);
}

void drawOpen(QPainter &p)
{
    // Kept for the back panel and the front flap, since the paper between them changes the
    // painter's pen.
    const QPen outline(outlineDark, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Back panel with its tab, slanting up to the right.
    const QPainterPath back = polygonPath(
        {{1.5, 27.5}, {3.5, 9.5}, {6.5, 6.5}, {12.5, 6.0}, {14.0, 8.0}, {24.5, 5.0}, {23.0, 22.0}});
    softShadow(p, back, QPointF(1.0, 1.0), 40);
    QLinearGradient backFill(QPointF(2, 0), QPointF(24, 0));
    backFill.setColorAt(0.0, blueGrey);
    backFill.setColorAt(0.5, QColor(128, 166, 204));
    backFill.setColorAt(1.0, skyBlue);
    p.setPen(outline);
    p.setBrush(backFill);
    p.drawPath(back);

    // Sheets of paper standing in the folder.
    p.setPen(QPen(outlineGrey, 1.0));
    p.setBrush(QColor(250, 250, 250));
    // The rear sheet comes first and the nearer one covers most of it; the flap, drawn later,
    // hides the lower ends of both.
    p.drawPath(polygonPath({{6.5, 22.0}, {8.5, 5.5}, {25.5, 1.0}, {26.0, 17.5}}));
    p.setBrush(paperWhite);
    p.drawPath(polygonPath({{7.5, 23.0}, {10.0, 8.0}, {28.5, 3.5}, {27.0, 19.5}}));
    p.setPen(QPen(QColor(190, 196, 202), 1.0));
    // The lines fall 3.2 over a length of 13, nearly the slope of the front sheet's upper edge,
    // 4.5 over 18.5, so they look printed on it.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(12.0, 12.0 + 3.0 * i), QPointF(25.0, 8.8 + 3.0 * i));

    // Front flap, spread away from the back panel.
    const QPainterPath flap = polygonPath({{1.5, 27.5}, {8.5, 13.5}, {31.0, 8.5}, {23.0, 27.0}});
    QLinearGradient flapFill(QPointF(2, 27), QPointF(30, 9));
    flapFill.setColorAt(0.0, QColor(108, 144, 182));
    flapFill.setColorAt(0.35, skyBlue);
    flapFill.setColorAt(1.0, QColor(206, 230, 250));
    p.setPen(outline);
    p.setBrush(flapFill);
    p.drawPath(flap);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
    // A highlight about 1.5 below the flap's upper edge and almost parallel to it.
    p.drawLine(QPointF(9.5, 14.8), QPointF(29.0, 10.5));
    // The shadow on the ground may be drawn last, because it begins at y = 28, below the flap. The
    // zero offset leaves just the half-unit shift of the second copy.
    softShadow(p, polygonPath({{2.5, 28.5}, {23.5, 28.0}, {23.0, 29.5}, {3.0, 30.0}}),
               QPointF(0, 0), 30);
}

void drawSave(QPainter &p)
{
    // Three corners are rounded by curves of 1.5 units; the bottom-right one is cut off straight
    // from (29.5, 26) to (26, 29.5). closeSubpath() adds the left side.
    QPainterPath body(QPointF(2.5, 4.0));
    body.quadTo(QPointF(2.5, 2.5), QPointF(4.0, 2.5));
    body.lineTo(QPointF(28.0, 2.5));
    body.quadTo(QPointF(29.5, 2.5), QPointF(29.5, 4.0));
    body.lineTo(QPointF(29.5, 26.0));
    body.lineTo(QPointF(26.0, 29.5));
    body.lineTo(QPointF(4.0, 29.5));
    body.quadTo(QPointF(2.5, 29.5), QPointF(2.5, 28.0));
    body.closeSubpath();
    softShadow(p, body, QPointF(0.7, 0.7), 40);
    QLinearGradient bodyFill(QPointF(2, 2), QPointF(30, 30));
    bodyFill.setColorAt(0.0, QColor(132, 172, 222));
    bodyFill.setColorAt(0.45, QColor(52, 101, 164));
    bodyFill.setColorAt(1.0, QColor(32, 74, 135));
    p.setPen(QPen(outlineDark, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(bodyFill);
    p.drawPath(body);
    p.setPen(QPen(QColor(170, 204, 240, 200), 1.0));
    // Light edges one unit inside the outline. A pen of width 1 centred on 3.5 covers 3 to 4, a
    // whole pixel row at 32 x 32 and two at 64 x 64, so it stays sharp; many coordinates here end
    // in .5 for this reason.
    p.drawLine(QPointF(3.5, 3.5), QPointF(28.5, 3.5));
    p.drawLine(QPointF(3.5, 3.5), QPointF(3.5, 28.5));

    // The label, with its three writing lines.
    QLinearGradient labelFill(QPointF(0, 3), QPointF(0, 16));
    labelFill.setColorAt(0.0, paperWhite);
    labelFill.setColorAt(1.0, QColor(220, 222, 220));
    p.setPen(QPen(QColor(120, 126, 130), 1.0));
    p.setBrush(labelFill);
    p.drawRoundedRect(QRectF(6.5, 3.5, 17.0, 12.0), 1.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        // Gives 7.5, 10.5 and 13.5; with the pale line one unit below each, the last ends at 14.5,
        // within the label's lower edge at 15.5.
        const qreal y = 7.5 + 3.0 * i;
        p.setPen(QPen(QColor(150, 160, 168), 1.0));
        p.drawLine(QPointF(8.5, y), QPointF(21.5, y));
        p.setPen(QPen(QColor(178, 236, 246), 1.0));
        p.drawLine(QPointF(8.5, y + 1.0), QPointF(21.5, y + 1.0));
    }
    // The write-protect mark near the top-right corner.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 46, 94));
    p.drawRect(QRectF(25.5, 4.5, 2.0, 3.0));

    // The metal shutter with its slot.
    QLinearGradient shutterFill(QPointF(8, 0), QPointF(24, 0));
    shutterFill.setColorAt(0.0, QColor(186, 189, 182));
    shutterFill.setColorAt(0.6, QColor(232, 234, 230));
    shutterFill.setColorAt(1.0, QColor(200, 203, 198));
    p.setPen(QPen(QColor(85, 87, 83), 1.0));
    p.setBrush(shutterFill);
    // The lower edge falls on the body's own at 29.5, so the shutter reaches the rim of the disk.
    p.drawRect(QRectF(8.5, 19.5, 15.0, 10.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 72, 68));
    p.drawRect(QRectF(11.0, 21.5, 3.5, 6.5));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(QRectF(18.0, 21.0, 1.5, 7.0));
}

void drawCut(QPainter &p)
{
    const QPointF pivot(15.5, 15.5);
    // Two blades from the loops across the pivot to the right.
    auto blade = [&](QPointF root, QPointF tip, qreal bulge) {
        // The normal is the blade's direction turned by 90 degrees and scaled by bulge, so the
        // width grows with the length. For the first blade it is (2.31, 2.94), which puts the
        // control points at about (19.7, 20.8) and (14.6, 14.3).
        const QPointF along = tip - root;
        const QPointF normal(-along.y() * bulge, along.x() * bulge);
        QPainterPath path(root);
        // One curve goes out to the tip and the other comes back, on opposite sides of the pivot;
        // the factors 1.8 and 0.4 make one edge bulge more than the other.
        path.quadTo(pivot + normal * 1.8, tip);
        path.quadTo(pivot - normal * 0.4, root);
        QLinearGradient steel(root + normal * 3, root - normal * 3);
        steel.setColorAt(0.0, QColor(246, 246, 244));
        steel.setColorAt(0.5, QColor(186, 189, 182));
        steel.setColorAt(1.0, QColor(120, 124, 120));
        p.setBrush(steel);
        p.setPen(QPen(QColor(60, 64, 66), 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    };
    blade(QPointF(9.0, 20.0), QPointF(30.0, 3.5), 0.14);
    // The mirror image of the first blade about y = 15.5. The sign of bulge has to change with it,
    // or the wide side would not be mirrored. Drawn second, this blade lies on top at the
    // crossing.
    blade(QPointF(9.0, 11.0), QPointF(30.0, 27.5), -0.14);

    // The teal finger loops.
    auto loop = [&](QPointF centre) {
        QPainterPath ring;
        ring.addEllipse(centre, 5.6, 4.4);
        QPainterPath hole;
        hole.addEllipse(centre, 3.0, 2.0);
        // The hole is cut out of the shape, since painting it with a transparent colour would
        // leave the ring as it was. The shadow takes the same shape and so has a hole too.
        const QPainterPath shape = ring.subtracted(hole);
        softShadow(p, shape, QPointF(0.8, 0.8), 45);
        QRadialGradient fill(centre - QPointF(1.5, 1.5), 7.0);
        fill.setColorAt(0.0, QColor(120, 214, 206));
        fill.setColorAt(0.6, QColor(22, 160, 150));
        fill.setColorAt(1.0, QColor(10, 104, 98));
        p.setBrush(fill);
        p.setPen(QPen(QColor(8, 64, 60), 1.0));
        p.drawPath(shape);
    };
    loop(QPointF(6.0, 7.0));
    loop(QPointF(6.0, 24.0));
    // Short shanks join the loops to the blades; like the loops, they mirror each other about the
    // height of the pivot.
    p.setPen(QPen(QColor(10, 104, 98), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(12.5, 12.8));
    p.drawLine(QPointF(9.5, 21.5), QPointF(12.5, 18.2));

    // The pivot.
    QRadialGradient screw(pivot - QPointF(0.6, 0.6), 2.2);
    screw.setColorAt(0.0, QColor(136, 138, 133));
    screw.setColorAt(1.0, QColor(30, 32, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(screw);
    // Drawn last to cover the place where the blades cross.
    p.drawEllipse(pivot, 1.9, 1.9);
}

void drawCopy(QPainter &p)
{
    // The rear sheet has to come first, so that the front one overlaps its lower left part.
    drawSheet(p, QRectF(11.5, 0.5, 15.5, 22.5), QColor(232, 240, 250), QColor(180, 204, 232),
              QColor(52, 101, 164), 0.8);
    drawSheet(p, QRectF(4.5, 8.5, 15.5, 22.0), paperWhite, QColor(226, 232, 238), outlineGrey, 0.8);
}

void drawPaste(QPainter &p)
{
    // The board.
    const QRectF board(2.5, 3.5, 19.0, 26.0);
    QPainterPath boardPath;
    boardPath.addRoundedRect(board, 2.0, 2.0);
    // Shadow and board use the same path, so the rounded corners match.
    softShadow(p, boardPath, QPointF(1.0, 1.0), 45);
    QLinearGradient wood(board.topLeft(), board.bottomRight());
    wood.setColorAt(0.0, QColor(233, 160, 86));
    wood.setColorAt(0.5, QColor(193, 112, 38));
    wood.setColorAt(1.0, QColor(143, 79, 20));
    p.setPen(QPen(QColor(84, 46, 12), 1.0));
    p.setBrush(wood);
    p.drawPath(boardPath);

    // The clip.
    QLinearGradient metal(QPointF(0, 0), QPointF(0, 6));
    metal.setColorAt(0.0, QColor(246, 246, 244));
    metal.setColorAt(1.0, QColor(176, 180, 174));
    p.setPen(QPen(QColor(85, 87, 83), 1.0));
    p.setBrush(metal);
    // Starts at y = 1.5, above the board's edge at 3.5, so the clip stands out over the top.
    p.drawRoundedRect(QRectF(7.5, 1.5, 9.0, 4.5), 1.2, 1.2);
    p.setBrush(QColor(120, 124, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12.0, 2.6), 1.2, 0.8);

    // The sheet over the right half.
    drawSheet(p, QRectF(13.5, 10.5, 17.0, 20.5), paperWhite, QColor(222, 230, 240), outlineGrey,
              0.0);

    // The arrow from the board onto the sheet.
    QPainterPath arrow(QPointF(6.0, 13.0));
    arrow.cubicTo(QPointF(7.5, 7.0), QPointF(17.0, 6.5), QPointF(20.0, 15.5));
    QPen shaft(QColor(21, 72, 168), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // A wider pale stroke under the shaft leaves a rim of 0.8 on each side, (4.2 - 2.6) / 2, which
    // sets the arrow off from board and sheet.
    p.setPen(QPen(QColor(255, 255, 255, 170), 4.2, Qt::SolidLine, Qt::RoundCap));
    // drawPath() would otherwise fill the area between the open curve and its chord with the last
    // brush.
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    p.setPen(shaft);
    p.drawPath(arrow);
    p.setPen(QPen(QColor(12, 40, 110), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(36, 96, 212));
    // The head comes after the shaft and covers its round end at (20, 15.5).
    p.drawPath(polygonPath({{15.5, 14.0}, {24.5, 13.0}, {21.0, 21.5}}));
}

// The application's icon: a sheet with a green leaf on it, for the folio in the name.
void drawApplication(QPainter &p)
{
    drawSheet(p, QRectF(5.5, 2.5, 21, 27), paperWhite, paperBlue, outlineDark, 0);
    QPainterPath leaf;
    leaf.moveTo(9.5, 24.5);
    // The first curve runs from the stem up to the tip at (23, 9.5), the second back along the
    // other side to the same stem point.
    leaf.cubicTo(8.0, 15.0, 14.0, 9.0, 23.0, 9.5);
    leaf.cubicTo(23.5, 18.5, 18.0, 24.5, 9.5, 24.5);
    leaf.closeSubpath();
    QLinearGradient green(QPointF(10, 24), QPointF(22, 10));
    green.setColorAt(0.0, QColor(46, 122, 38));
    green.setColorAt(1.0, QColor(128, 196, 72));
    p.setPen(QPen(QColor(28, 78, 24), 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(green);
    p.drawPath(leaf);
    QPainterPath vein;
    vein.moveTo(10.5, 23.5);
    vein.quadTo(15.0, 16.0, 21.5, 11.0);
    p.setPen(QPen(QColor(222, 240, 200), 0.8, Qt::SolidLine, Qt::RoundCap));
    // The vein is an open curve and would be filled with green without this.
    p.setBrush(Qt::NoBrush);
    p.drawPath(vein);
}

// The checksum that PNG requires for a chunk, worked out bit by bit without a table, which is
// quick enough for the 8 bytes it is given here.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // char may be signed; without the cast a byte from 0x80 up would be sign-extended and
        // change the upper 24 bits as well.
        crc ^= static_cast<uchar>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A gamma chunk right after the header, where a colour space would write a whole ICC profile:
// a file gamma of 0.55. Written here, since only Qt 5's image writer could be asked for it.
QByteArray withGamma(const QByteArray &png)
{
    // Signature 8, then the IHDR chunk: length 4, type 4, data 13 and checksum 4, in all 33 bytes.
    // PNG wants gAMA ahead of the palette and the image data, and this place meets that.
    const int afterHeader = 8 + 4 + 4 + 13 + 4;
    QByteArray chunk(4, '\0');
    // A chunk's length counts its data alone, not the type or the checksum. PNG numbers are
    // big-endian.
    qToBigEndian<quint32>(4, chunk.data());
    QByteArray typeAndData("gAMA");
    QByteArray value(4, '\0');
    // PNG stores gamma times 100000, so 0.55 becomes 55000.
    qToBigEndian<quint32>(55000, value.data());
    typeAndData += value;
    QByteArray crc(4, '\0');
    // The checksum covers type and data but not the length, which is why those two are joined
    // first.
    qToBigEndian<quint32>(crc32(typeAndData), crc.data());
    chunk += typeAndData + crc;
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

// Draws the 32 x 32 description at `size` x `size` pixels into `path`.
bool writeIcon(const QString &path, int size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the drawings leave much of the background untouched.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is changed and encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // At 64 pixels the factor is 2, and pen widths grow with the shapes.
        painter.scale(size / 32.0, size / 32.0);
        draw(painter);
    }
    image.setText("Software", "Folivant drawicons");
    image.setDotsPerMeterX(0); // no physical size chunk
    image.setDotsPerMeterY(0);
    // Encoded in memory, because the gamma chunk has to go in before the bytes reach the file.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "png");
    writer.setQuality(0); // strongest compression
    QFile file(path);
    // The encoding comes first, so a failure there leaves a file already at this path as it was.
    // The 16 is the added chunk: length, type, value and checksum, 4 bytes each.
    if (!writer.write(image) || !file.open(QIODevice::WriteOnly) ||
        file.write(withGamma(encoded.data())) != encoded.data().size() + 16) {
        std::fprintf(stderr, "%s: %s%s\n", qPrintable(path), qPrintable(writer.errorString()),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

// Draws the 32 x 32 description as an SVG picture of that size into `path`.
bool writeScalableIcon(const QString &path, const std::function<void(QPainter &)> &draw)
{
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(32, 32));
    generator.setViewBox(QRectF(0, 0, 32, 32));
    generator.setTitle(QStringLiteral("Folivant"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(path));
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The generator writes its document when the painter ends, so the file can be read back just
    // after this.
    if (!painter.end())
        return false;
    // The generator gives the size in millimetres at its resolution; an icon theme wants pixels.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString svg = QString::fromUtf8(file.readAll());
    file.close();
    // The viewBox stays 0 0 32 32, so changing the two attributes alters the stated size and not
    // the drawing.
    svg.replace(QRegularExpression(QStringLiteral(R"(<svg width="[^"]*" height="[^"]*")")),
                QStringLiteral(R"(<svg width="32" height="32")"));
    const QByteArray bytes = svg.toUtf8();
    // Truncates, since the new text can be shorter than the old and would leave a tail behind.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// Returns 2 for wrong usage and 1 at the first picture that fails; files written before that stay.
// Neither folder is created here, so both must exist.
int main(int argc, char **argv)
{
    // Comes before argc is checked, because Qt takes options of its own, such as -platform, out of
    // argc and argv.
    QGuiApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: drawicons IMAGES_FOLDER APPLICATION_ICON_FOLDER SIZE...\n");
        return 2;
    }
    const QDir images(QString::fromLocal8Bit(argv[1]));
    const QDir applicationIcons(QString::fromLocal8Bit(argv[2]));
    const std::pair<const char *, std::function<void(QPainter &)>> icons[] = {
        {"new", drawNew}, {"open", drawOpen}, {"save", drawSave},
        {"cut", drawCut}, {"copy", drawCopy}, {"paste", drawPaste},
    };
    for (const auto &icon : icons) {
        const QString name = QString::fromLatin1(icon.first);
        // Each drawing is run twice, at 32 and 64 pixels, so the larger one is drawn anew and not
        // enlarged from the smaller.
        if (!writeIcon(images.filePath(name + ".png"), 32, icon.second) ||
            !writeIcon(images.filePath(name + "@2x.png"), 64, icon.second))
            return 1;
    }
    for (int i = 3; i < argc; ++i) {
        // toInt() gives 0 for text that is not a number, so such an argument is refused together
        // with 0 and negative sizes. The file name comes from the number: "048" gives 48.png.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0 || !writeIcon(applicationIcons.filePath(QString::number(size) + ".png"), size,
                                    drawApplication))
            return 1;
    }
    return writeScalableIcon(applicationIcons.filePath(QStringLiteral("scalable.svg")),
                             drawApplication)
               ? 0
               : 1;
}
