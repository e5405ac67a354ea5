#pragma once

#include "catalogue/productwindows.h"

#include <functional>
#include <memory>

class QWidget;

namespace b2b::data {
class TDM;
}

namespace b2b::catalogue {

class TGorsel;
class TStokAnaliz;
class TStokIncele;

// The product windows of the running program, shared by every catalogue
// screen: a fresh detail viewer for every opening, and one picture window
// and one history window for the whole run. They are shown modally without
// a nested event loop, so the opener's action ends while they are open.
class CatalogueWindows final : public ProductWindows {
public:
    struct Links {
        // The current user slot chosen at login (1 to 5).
        std::function<int()> userSlot;
        // The basket counter refresh, run by the viewer a second after it closes.
        std::function<void()> refreshBasketCounter;
    };

    // The windows are centred on `parent` (the main window), which must
    // outlive this object.
    CatalogueWindows(data::TDM &dm, Links links, QWidget *parent);
    ~CatalogueWindows() override;

    void openProductViewer(OpeningMode mode, data::Dataset &source) override;
    void openAdvertisedProduct(int adPictureId) override;
    std::optional<PictureNotice> openPictureWindow(const data::Dataset &row) override;
    void openProductHistory(OpeningMode mode, const data::Dataset &source) override;

    // The ID of the ad picture last clicked; the viewer shows it in "REKLAM".
    int adPictureId() const { return m_adPictureId; }

    // The windows as they are now (null before their first opening).
    TStokIncele *viewer() const { return m_viewer.get(); }
    TGorsel *pictureWindow() const { return m_pictureWindow.get(); }
    TStokAnaliz *historyWindow() const { return m_historyWindow.get(); }

private:
    int userSlot() const;

    data::TDM &m_dm;
    Links m_links;
    QWidget *m_parent;
    int m_adPictureId = 0;
    std::unique_ptr<TStokIncele> m_viewer;
    std::unique_ptr<TGorsel> m_pictureWindow;
    std::unique_ptr<TStokAnaliz> m_historyWindow;
};

} // namespace b2b::catalogue
