#pragma once

namespace b2b {

// Makes the compiled-in pictures (":/pictures/...") available. They live in
// a static library, so a program must register them before the first use or
// the linker drops them; calling it again does no harm.
void registerPictures();

} // namespace b2b
