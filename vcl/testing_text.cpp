// The test driver reading a text as a person sees it in its control.
#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include "vcl/qtbridge.h"
#include "vcl/testing.h"
#include "vcl/wholetext.h"

namespace vcl::testing {

// Lays out each '\n'-paragraph of the label with the label's own font, alignment, wrap mode and
// width. Only the first line wider than that width is reported. Height and scrolling are checked
// only when no line is cut.
TextLayout TextShown(TControl& c) {
  TextLayout r;
  auto* l = qobject_cast<QLabel*>(c.Widget());
  if (!l) {
    r.unread = "not a label or a panel: " + c.Name();
    return r;
  }
  // The width lines may take is the contents width less the margin on both sides.
  const int room = l->contentsRect().width() - 2 * l->margin();
  QTextOption wrap(l->alignment());
  wrap.setWrapMode(l->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
  for (const QString& para : l->text().split(QLatin1Char('\n'))) {
    QTextLayout layout(para, l->font());
    layout.setTextOption(wrap);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(room);
      // Break points are removed so the lines read as the program wrote them. trimmed drops the
      // space a wrapped line ends on.
      const QString shown = WithoutBreakPoints(para.mid(line.textStart(), line.textLength()));
      r.lines.push_back(FromQ(shown.trimmed()));
      // Half a pixel of slack is allowed, because natural widths are fractional.
      if (line.naturalTextWidth() > room + 0.5 && r.unread.empty())
        r.unread = "a line runs out of " + c.Name() + ": " + FromQ(shown);
    }
    layout.endLayout();
  }
  if (!r.unread.empty()) return r;
  const int need = l->heightForWidth(l->width());
  // A QScrollArea holds its widget inside its viewport, so the area is the label's grandparent.
  // Checking widget() == l confirms that it is the label being scrolled.
  auto* scroll = l->parentWidget() ? qobject_cast<QScrollArea*>(l->parentWidget()->parentWidget()) : nullptr;
  r.scrolls = scroll && scroll->widget() == l;
  if (r.scrolls) {
    r.scrolledTo = scroll->verticalScrollBar()->value();
    r.scrollEnd = scroll->verticalScrollBar()->maximum();
  }
  if (need > l->height())
    r.unread = c.Name() + ": the text needs " + IntToStr(need) + " pixels, it has " + IntToStr(l->height());
  else if (r.scrolls && scroll->verticalScrollBar()->maximum() < l->height() - scroll->viewport()->height())
    r.unread = c.Name() + ": its last lines cannot be scrolled to";
  else if (r.scrolls && scroll->geometry() != QRect(c.Left(), c.Top(), c.Width(), c.Height()))
    r.unread = c.Name() + ": its scroll area is not where it stands";
  return r;
}

void Driver::Wheel(TControl& c, int notches) {
  if (!Usable(c, "Wheel")) return;
  QWidget* w = c.Widget();
  // The wheel turns over the widget's centre. 120 units of angle delta make one standard notch,
  // and a positive y turns away from the user. sendEvent makes the handlers run before Wheel
  // returns.
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace vcl::testing
