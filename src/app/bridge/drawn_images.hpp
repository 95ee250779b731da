// The program's small pictures, drawn by the program itself: the images of
// the icon set the core names by number (the tray and the section header),
// the tray's animation frames, and the status bar's glyphs.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace orvel::gui {

// Image `index` of the small set: 10 no mail, 11 mail, 13 visiting, 14 the
// paused timer, 15 minimise after deletion, 16 incremental, 17 complete;
// anything else is the program's envelope.
QPixmap SmallImage(int index, int size = 16);
// Frame `frame` of the tray's animation while a check runs.
QIcon AnimationFrame(int frame);
inline constexpr int kAnimationFrames = 4;

// The marker of a message-center entry by its code (0 D no B, 1 no D/B,
// 2 D'n'B, 3 B no D); a null icon for any other code.
QIcon MarkerIcon(int marker);

// The two message lists as an arrangement button shows them: red the spam
// list, green the filtered list.
enum class ListsPicture { OnlySpam, Stacked, SideBySide, OnlyFiltered };
QIcon ArrangementIcon(ListsPicture picture);

}  // namespace orvel::gui
