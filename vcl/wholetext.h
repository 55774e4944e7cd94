// Showing a whole text that the program did not write itself (a path, a
// file name, a reason from the system) in a label of a window: shared by the
// platform's message box and the program's own boxes.
#pragma once
#include <QChar>
#include <QSize>
#include <QString>

#include <functional>

class QFontMetrics;
class QLabel;
class QScrollArea;

namespace vcl {

// A point where a line may break inside a word; it is not drawn.
inline constexpr QChar kBreakPoint{0x200B};

// A word wider than `room` pixels gets a break point after each of its
// characters: words that fit keep whole, a longer one breaks where it must.
// A word is what Qt keeps on one line (a path may break after its slashes).
// A short ending after the word's last dot (a file's extension) stays whole:
// a line that would break inside it breaks before the dot.
QString BreakableWords(const QString& text, const QFontMetrics& fm, int room);

// The text as the program wrote it: without the break points.
QString WithoutBreakPoints(QString text);

// The size something takes to show its whole text, given the height its text
// needs at each width (`need`): the size it has when that is enough; else
// the width it has, or all of `most` when the text would be taller than
// `most` at that width (fewer lines on a wider window), and the height its
// lines need, at most `most`'s. `scroll`: even that is too low, the rest of
// the text is scrolled to. `need` is last called with the width chosen.
struct TextFit {
  QSize size;
  bool scroll = false;
};
TextFit FitToText(QSize now, QSize most, const std::function<int(int)>& need);

// Puts a label in a scroll area where it stood (its cell of a grid layout,
// else its place in its parent), so every line of a text taller than its
// window can be brought into view: the wheel over it, Page Up, Page Down,
// Home and End in its window scroll it. The lines then have the label's width
// less the scroll bar's (ScrollBarWidth). Returns the scroll area, which the
// label's parent owns.
QScrollArea* ScrollText(QLabel* label);

int ScrollBarWidth(const QScrollArea* scroll);

// Takes a label out of the scroll area ScrollText put it in, back in its
// place; the scroll area is deleted.
void UnscrollText(QLabel* label, QScrollArea* scroll);

}  // namespace vcl
