// The touchdown indicator's window: one large line of rate of descent and G
// load per measured contact. The indicator shows it during the rollout; the
// pilot opens and closes it by hand.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "analysis/TouchdownRecords.h"
#include "ui/XPImgWindow.h"

class TouchdownIndicatorWindow : public XPImgWindow {
public:
    static TouchdownIndicatorWindow* Instance();
    explicit TouchdownIndicatorWindow(WndMode mode);

    // Shows the window (also when visible) at its saved or default place.
    void show(bool byHand);
    void hide();
    void buildInterface() override;

    // One line per record, oldest first: "-350 fpm / +1.45 G".
    static std::vector<std::string> touchdownLines(const std::deque<TDI_Touchdown>& touchdowns);

    bool openedByHand = false;

private:
    // The right-click menu; `menuBottom` receives where its buttons end, in
    // its own coordinates, while it is open.
    void showMenu(float& menuBottom);
};
