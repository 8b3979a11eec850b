// Base of every window: the window's state (visibility, title, limits, drag
// area and geometry), without a simulator window and without drawing.
#pragma once
#include <climits>
#include <memory>
#include <string>

// The font atlas all windows share; built by XPImgWindowInit.
class ImgFontAtlas {
public:
    virtual ~ImgFontAtlas() = default;
};

class ImgWindow {
public:
    virtual ~ImgWindow() = default;
    ImgWindow(const ImgWindow&) = delete;
    ImgWindow& operator=(const ImgWindow&) = delete;

    // Shows (asking onShow first) or hides the window.
    virtual void SetVisible(bool visible);
    virtual int beforeBegin() { return 0; }
    virtual void buildInterface() = 0;
    virtual void afterRendering() {}
    virtual bool onShow() { return true; }

    bool GetVisible() const { return visible; }

    void SetWindowTitle(const std::string& text) { title = text; }
    const std::string& GetWindowTitle() const { return title; }
    void SetWindowResizingLimits(int minW, int minH, int maxW, int maxH);

    void SetWindowDragArea(int x1, int y1, int x2, int y2);
    void ClearWindowDragArea() { SetWindowDragArea(-1, -1, -1, -1); }
    bool HasWindowDragArea(int* x1 = nullptr, int* y1 = nullptr, int* x2 = nullptr,
                           int* y2 = nullptr) const;
    bool IsInsideWindowDragArea(int x, int y) const;

    void GetCurrentWindowGeometry(int& outLeft, int& outTop, int& outRight,
                                  int& outBottom) const;

    static std::shared_ptr<ImgFontAtlas> sFontAtlas;

protected:
    ImgWindow(int left, int top, int right, int bottom, int decoration, int layer);

    // Places the window at a global rectangle.
    void SetWindowGeometry(int newLeft, int newTop, int newRight, int newBottom);

    std::shared_ptr<ImgFontAtlas> fontAtlas;
    std::string title;
    int top;
    int bottom;
    int left;
    int right;
    int decoration;
    int layer;
    bool resizable;
    int minWidth = 100;
    int minHeight = 100;
    int maxWidth = INT_MAX;
    int maxHeight = INT_MAX;

private:
    struct DragArea {
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    } dragArea;
    bool visible = false;
};
