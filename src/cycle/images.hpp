// Image indices the check cycle hands to the windows: delivery-queue rows,
// the tray icon and the section header share the program's large image
// list; the viewer's bounce button has its own two.
#pragma once

namespace orvel {

inline constexpr int kNoImage = -1;
// A queued account not visited yet.
inline constexpr int kImageQueued = 8;
// A mailbox with nothing in it, and the tray and section header while both
// message-center lists are empty.
inline constexpr int kImageNoMail = 10;
// A mailbox with messages, and the tray and section header while the lists hold entries.
inline constexpr int kImageMail = 11;
// The section header while an account is being visited.
inline constexpr int kImageChecking = 13;

// The viewer's bounce toggle.
inline constexpr int kImageBounced = 13;
inline constexpr int kImageSafe = 14;

}  // namespace orvel
