// The known screens of the platform demo, drawn the same way on either backend so that a
// screenshot of the window can be compared with the headless framebuffer.
#pragma once

namespace demo {

void DrawGraphicsScene();
void WriteTextScene();

}  // namespace demo
