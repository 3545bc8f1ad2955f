// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/program_icon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace oribi2::ui {

namespace {

// Draws one solar panel in the painter's current coordinates: a filled rectangle split into a
// three-by-two grid by two vertical lines at its thirds and one horizontal line at its middle.
void DrawPanel(QPainter& p, const QRectF& panel) {
  p.setPen(QPen(QColor(200, 210, 230), 1.0));
  p.setBrush(QColor(40, 90, 200));
  p.drawRect(panel);
  p.setPen(QPen(QColor(150, 180, 240), 0.8));
  for (int i = 1; i < 3; ++i) {
    // For the panel at x -26 with width 15, i = 1 gives -21 and i = 2 gives -16.
    const double x = panel.left() + panel.width() * i / 3.0;
    p.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
  }
  const double y = panel.center().y();
  p.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
}

}  // namespace

void PaintProgramIcon(QPainter& p) {
  // The restore at the end undoes the translate, rotate, pens and brushes set below, so the
  // caller's painter comes back unchanged.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);

  // Night sky disc with a few stars and a sliver of the planet.
  QRadialGradient sky(QPointF(26, 22), 40);
  sky.setColorAt(0.0, QColor(30, 50, 120));
  sky.setColorAt(1.0, QColor(8, 16, 52));
  p.setPen(QPen(QColor(4, 8, 30), 1.5));
  p.setBrush(sky);
  // The 62-unit disc leaves 1 unit of margin in the 64-unit square for the 1.5-wide outline.
  p.drawEllipse(QRectF(1, 1, 62, 62));
  // The planet's sliver as a shape of its own rather than a clip: vector pictures keep it.
  QPainterPath disc;
  // The disc is inset by 0.75, half the outline's width: 1 + 0.75 = 1.75 and 62 - 1.5 = 60.5. The
  // sliver therefore stays inside the outline.
  disc.addEllipse(QRectF(1.75, 1.75, 60.5, 60.5));
  QPainterPath planet;
  // A wide ellipse whose top arc starts at y 50 and crosses the lower part of the disc. Only its
  // overlap with the disc is painted.
  planet.addEllipse(QRectF(-20, 50, 104, 60));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 140, 190));
  p.drawPath(disc.intersected(planet));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 230, 255));
  for (const QPointF star : {QPointF(14, 14), QPointF(48, 12), QPointF(52, 40), QPointF(10, 38)}) {
    p.drawEllipse(star, 0.9, 0.9);
  }

  // The satellite, tilted a little: panels, boom, body and antenna.
  p.translate(32, 30);
  p.rotate(-20);
  p.setPen(QPen(QColor(190, 190, 190), 1.2));
  // The boom runs from -22 to 22, so its ends lie under the panels, which span -26 to -11 and 11
  // to 26. It is drawn first so the panels cover it.
  p.drawLine(QPointF(-22, 0), QPointF(22, 0));
  DrawPanel(p, QRectF(-26, -6, 15, 12));
  DrawPanel(p, QRectF(11, -6, 15, 12));
  QLinearGradient body(QPointF(-6, -7), QPointF(6, 7));
  body.setColorAt(0.0, QColor(255, 220, 120));
  body.setColorAt(1.0, QColor(190, 140, 40));
  p.setPen(QPen(QColor(90, 60, 10), 1.0));
  p.setBrush(body);
  // The body is drawn after the boom and hides the boom's middle.
  p.drawRect(QRectF(-6, -7, 12, 14));
  p.setPen(QPen(QColor(220, 220, 220), 1.0));
  p.drawLine(QPointF(0, -7), QPointF(0, -14));
  p.setBrush(QColor(220, 60, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(0, -15), 1.6, 1.6);
  p.restore();
}

QImage ProgramImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Maps the 64-unit drawing onto `size` pixels. For example, a size of 32 scales both axes by
  // 0.5.
  p.scale(size / static_cast<double>(kProgramIconUnits),
          size / static_cast<double>(kProgramIconUnits));
  PaintProgramIcon(p);
  // Painting is finished on the image before the image is returned.
  p.end();
  return image;
}

// At kProgramIconUnits pixels the scale is 1, so the picture is drawn at its own units.
QPixmap ProgramPixmap() { return QPixmap::fromImage(ProgramImage(kProgramIconUnits)); }

QIcon ProgramIcon() { return QIcon(ProgramPixmap()); }

}  // namespace oribi2::ui
