#pragma once

#include <QPixmap>

namespace b2b::shell {

// The supplier banner (1006 × 822) that the login dialog, the main window's
// background and the about box show: the largest of the program's pictures
// and the slowest to decode. It is decoded once and shared.
//
// The program starts the decoding on a thread of its own as soon as the
// application object exists (Qt finds its image plugins through it), so that
// it overlaps the making of the windows; the first to need the picture waits
// for what is left of it. Without that start the first call decodes it there
// and then.
void startDecodingBanner();
QPixmap bannerPicture();

} // namespace b2b::shell
