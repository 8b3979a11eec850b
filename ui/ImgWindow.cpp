#include "ui/ImgWindow.h"

std::shared_ptr<ImgFontAtlas> ImgWindow::sFontAtlas;

ImgWindow::ImgWindow(int left, int top, int right, int bottom, int decoration, int layer)
    : fontAtlas(sFontAtlas),
      top(top),
      bottom(bottom),
      left(left),
      right(right),
      decoration(decoration),
      layer(layer),
      resizable(decoration == 3) {}

void ImgWindow::SetVisible(bool show) {
    if (!show) {
        visible = false;
        return;
    }
    if (visible) return;
    if (!onShow()) return;
    visible = true;
}

void ImgWindow::SetWindowResizingLimits(int minW, int minH, int maxW, int maxH) {
    minWidth = minW;
    minHeight = minH;
    maxWidth = maxW;
    maxHeight = maxH;
}

void ImgWindow::SetWindowDragArea(int x1, int y1, int x2, int y2) {
    dragArea = DragArea{x1, y1, x2, y2};
}

bool ImgWindow::HasWindowDragArea(int* x1, int* y1, int* x2, int* y2) const {
    if (x1) *x1 = dragArea.x1;
    if (y1) *y1 = dragArea.y1;
    if (x2) *x2 = dragArea.x2;
    if (y2) *y2 = dragArea.y2;
    return dragArea.x1 >= 0 && dragArea.y1 >= 0 && dragArea.x1 < dragArea.x2 &&
           dragArea.y1 <= dragArea.y2;
}

bool ImgWindow::IsInsideWindowDragArea(int x, int y) const {
    return HasWindowDragArea() && dragArea.x1 <= x && x <= dragArea.x2 && dragArea.y1 <= y &&
           y <= dragArea.y2;
}

void ImgWindow::GetCurrentWindowGeometry(int& outLeft, int& outTop, int& outRight,
                                         int& outBottom) const {
    outLeft = left;
    outTop = top;
    outRight = right;
    outBottom = bottom;
}

void ImgWindow::SetWindowGeometry(int newLeft, int newTop, int newRight, int newBottom) {
    left = newLeft;
    top = newTop;
    right = newRight;
    bottom = newBottom;
}
