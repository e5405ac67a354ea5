/*
 * Implements the shared product windows. Each opening builds a new detail viewer, while the
 * picture and history windows are created on first use and reused after that. Every window is made
 * application-modal and shown without blocking, so the caller returns at once. userSlot() gives 1
 * when no slot provider is linked.
 */
#include "catalogue/cataloguewindows.h"

#include "catalogue/gorsel.h"
#include "catalogue/productdetail.h"
#include "catalogue/stokanaliz.h"
#include "catalogue/stokincele.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"

namespace b2b::catalogue {

namespace {

// raise and activateWindow bring a reused window to the front and give it focus; show alone does
// nothing for a window that is already visible.
void showModal(QWidget *window)
{
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

CatalogueWindows::CatalogueWindows(data::TDM &dm, Links links, QWidget *parent)
    : m_dm(dm)
    , m_links(std::move(links))
    , m_parent(parent)
{}

CatalogueWindows::~CatalogueWindows() = default;

int CatalogueWindows::userSlot() const
{
    return m_links.userSlot ? m_links.userSlot() : 1;
}

void CatalogueWindows::openProductViewer(OpeningMode mode, data::Dataset &source)
{
    // Every opening makes a new viewer. The one before may have closed less
    // than a second ago: its counter refresh runs now rather than never.
    if (m_viewer && m_viewer->counterTimer()->isActive() && m_links.refreshBasketCounter)
        m_links.refreshBasketCounter();
    // The old viewer is destroyed before the new one is built, so no more than one viewer exists
    // at a time.
    m_viewer.reset();
    m_viewer = std::make_unique<TStokIncele>(m_dm, mode, source, userSlot(), m_adPictureId,
                                             m_links.refreshBasketCounter, m_parent);
    m_viewer->prepare();
    showModal(m_viewer.get());
}

void CatalogueWindows::openAdvertisedProduct(int adPictureId)
{
    // Stored before opening because the viewer's constructor takes m_adPictureId.
    m_adPictureId = adPictureId;
    openProductViewer(OpeningMode::Reklam, m_dm.reklamurun);
}

std::optional<ProductWindows::PictureNotice>
CatalogueWindows::openPictureWindow(const data::Dataset &row)
{
    ProductPicture picture;
    try {
        picture = PictureLoader(m_dm, userSlot()).pictureWindowPicture(row);
    } catch (const sql::DatabaseError &error) {
        // A database error shows nothing and becomes a notice with its second field set, for the
        // caller to tell.
        return PictureNotice{error.message(), true};
    }
    // No picture, or an empty picture row: nothing is shown and nothing said.
    if (picture.state == ProductPicture::State::Unreadable)
        return PictureNotice{picture.message()};
    if (picture.state != ProductPicture::State::Shown)
        return std::nullopt;
    if (!m_pictureWindow)
        m_pictureWindow = std::make_unique<TGorsel>(m_parent);
    m_pictureWindow->setPicture(picture.image);
    showModal(m_pictureWindow.get());
    return std::nullopt;
}

void CatalogueWindows::openProductHistory(OpeningMode mode, const data::Dataset &source)
{
    if (!m_historyWindow)
        m_historyWindow = std::make_unique<TStokAnaliz>(m_dm, m_parent);
    // prepare runs on every opening, so the reused window takes the current mode and row each
    // time.
    m_historyWindow->prepare(mode, source);
    showModal(m_historyWindow.get());
}

} // namespace b2b::catalogue
