/*
 * Makes a long text that the program did not write readable in a label. BreakableWords puts
 * invisible break points into words too wide for the room, and WithoutBreakPoints takes them out
 * again. FitToText picks a window size from a height-for-width function. ScrollText moves a label
 * into a scroll area that answers the wheel and the paging keys, and UnscrollText puts it back; it
 * must be given the area ScrollText returned.
 */
#include "vcl/wholetext.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>
#include <QStringList>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vcl {

QString BreakableWords(const QString& text, const QFontMetrics& fm, int room) {
  // Each line is split at '\n' and scanned on its own, then the lines are joined again, so the
  // line ends the program wrote stay where they were.
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    QString out;
    // Each piece runs from one Qt line-break boundary to the next, trailing spaces included. The
    // loop stops once toNextBoundary no longer moves forward (at the end it returns -1).
    for (qsizetype from = 0, to = breaks.toNextBoundary(); to > from;
         from = to, to = breaks.toNextBoundary()) {
      const QString word = line.mid(from, to - from);
      // The piece is trimmed before measuring, so its trailing space does not count against the
      // room.
      if (fm.horizontalAdvance(word.trimmed()) <= room) {
        out += word;
        continue;
      }
      // Break points up to `last`: an extension stays in one piece.
      qsizetype last = word.size();
      const qsizetype dot = word.lastIndexOf(QLatin1Char('.'));
      // The ending counts as an extension only when it takes at most a quarter of the room. For
      // example, with room 200 and ".txt" 20 px wide, last becomes the dot, so break points go in
      // up to and including the one before the dot and none after it. A dot at index 0 is not
      // treated this way.
      if (dot > 0 && fm.horizontalAdvance(word.mid(dot).trimmed()) <= room / 4) last = dot;
      for (qsizetype k = 0; k < word.size(); ++k) {
        // No break point goes at a word's start or next to a space, because a line can already
        // break there.
        if (k > 0 && k <= last && !word[k].isSpace() && !word[k - 1].isSpace()) out += kBreakPoint;
        out += word[k];
      }
    }
    line = out;
  }
  return lines.join(QLatin1Char('\n'));
}

QString WithoutBreakPoints(QString text) { return text.remove(kBreakPoint); }

TextFit FitToText(QSize now, QSize most, const std::function<int(int)>& need) {
  // The width is first clamped to `most`. `now` is kept only when its width is unchanged, the text
  // fits its height, and that height is within `most`.
  int w = std::min(now.width(), most.width()), h = need(w);
  if (w == now.width() && h <= now.height() && now.height() <= most.height()) return {now, false};
  // For example, now 300 wide, most 600 x 400, need(300) = 500: that is over 400, so need(600) is
  // tried. If it returns 250, the result is 600 x 250 with no scrolling.
  if (h > most.height() && w < most.width()) h = need(w = most.width());  // wider first: fewer lines
  // The height is capped at most's, and scroll is true when the text needs more than that even at
  // the chosen width.
  return {QSize(w, std::min(h, most.height())), h > most.height()};
}

namespace {
// The wheel over the text scrolls it: the label would keep the wheel to
// itself (the layer's controls do not pass the mouse to their parents).
class WheelToScroll : public QObject {
public:
  explicit WheelToScroll(QScrollArea* scroll) : QObject(scroll), scroll_(scroll) {}
  // Events other than the wheel pass through to the label. A wheel event is handed to the vertical
  // scroll bar and then consumed, so the label never sees it.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    QCoreApplication::sendEvent(scroll_->verticalScrollBar(), e);
    return true;
  }

private:
  QScrollArea* scroll_;
};

// Page Up, Page Down, Home and End scroll the text, wherever the window's
// keyboard focus is (on its buttons).
void ScrollKeys(QScrollArea* scroll) {
  const struct {
    QKeySequence key;
    QAbstractSlider::SliderAction action;
  } keys[] = {{QKeySequence(Qt::Key_PageDown), QAbstractSlider::SliderPageStepAdd},
              {QKeySequence(Qt::Key_PageUp), QAbstractSlider::SliderPageStepSub},
              {QKeySequence(Qt::Key_End), QAbstractSlider::SliderToMaximum},
              {QKeySequence(Qt::CTRL | Qt::Key_End), QAbstractSlider::SliderToMaximum},
              {QKeySequence(Qt::Key_Home), QAbstractSlider::SliderToMinimum},
              {QKeySequence(Qt::CTRL | Qt::Key_Home), QAbstractSlider::SliderToMinimum}};
  for (const auto& k : keys) {
    auto* s = new QShortcut(k.key, scroll);
    // With a window context the keys work wherever the focus is in the label's window, for example
    // on its buttons.
    s->setContext(Qt::WindowShortcut);
    const QAbstractSlider::SliderAction action = k.action;
    QObject::connect(s, &QShortcut::activated, scroll,
                     [scroll, action] { scroll->verticalScrollBar()->triggerAction(action); });
  }
}
}  // namespace

QScrollArea* ScrollText(QLabel* label) {
  QWidget* parent = label->parentWidget();
  // When the parent uses a grid layout, the label's cell is read before the label is removed, so
  // the scroll area can take the same cell and span.
  auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
  const int at = grid ? grid->indexOf(label) : -1;
  const QRect place = label->geometry();
  // Read before reparenting, so the scroll area shows or hides as the label did. The label itself
  // is shown below, because reparenting hides a widget.
  const bool shown = label->isVisibleTo(parent);
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The label is resized to the viewport's width, so its lines wrap at that width: the label's
  // width less the scroll bar's.
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  if (at >= 0) {
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    grid->removeWidget(label);
    scroll->setWidget(label);
    grid->addWidget(scroll, row, column, rows, columns);
  } else {
    scroll->setWidget(label);
    scroll->setGeometry(place);
  }
  label->setAutoFillBackground(false);  // the window's own background, as before
  label->installEventFilter(new WheelToScroll(scroll));
  ScrollKeys(scroll);
  label->show();
  scroll->setVisible(shown);
  return scroll;
}

int ScrollBarWidth(const QScrollArea* scroll) {
  return scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll->verticalScrollBar());
}

void UnscrollText(QLabel* label, QScrollArea* scroll) {
  if (!scroll) return;
  QWidget* parent = scroll->parentWidget();
  const QRect place = scroll->geometry();
  // takeWidget hands the label back before the scroll area is deleted, so the label is not deleted
  // along with it.
  scroll->takeWidget();
  // The WheelToScroll filters were created as children of the scroll area, so they are found there
  // and detached from the label before the area and they go away.
  for (auto* f : scroll->findChildren<WheelToScroll*>()) label->removeEventFilter(f);
  label->setParent(parent);
  // The label takes the area's last geometry, which follows the grid cell when a layout placed it.
  label->setGeometry(place);
  delete scroll;
}

}  // namespace vcl
