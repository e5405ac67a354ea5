#pragma once

#include "core/dialogs/dialogservice.h"

namespace b2b::widgets {

// Real message boxes and dialogs with Turkish button texts, owned by the
// active window.
class WidgetDialogService final : public dialogs::DialogService {
public:
    void message(const QString &title, const QString &text, dialogs::MessageIcon icon) override;
    bool ask(const QString &title, const QString &text, dialogs::MessageIcon icon) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &defaultText) override;
    std::optional<QString> openFile(const QString &caption, const QString &filter) override;
    std::optional<QString> saveFile(const QString &caption, const QString &filter,
                                    const QString &suggestedName) override;
};

} // namespace b2b::widgets
