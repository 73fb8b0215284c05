/*
 * Turns a kind of desktop into an installed backend: the headless kind is always available, while
 * the best kind needs a terminal backend that is reported as available and can then also be made.
 */
#include "platform/backend.h"

#include <memory>

#include "platform/headless.h"
#include "platform/term_backend.h"

namespace quill {

// The one place that chooses a backend for a kind of desktop.
bool desktop_available(DesktopKind kind) {
    switch (kind) {
    case DesktopKind::Headless:
        return true;
    case DesktopKind::Best:
        return term_backend_available();
    }
    return false;
}

bool desktop_connect(DesktopKind kind) {
    if (!desktop_available(kind))
        return false;
    switch (kind) {
    case DesktopKind::Headless:
        desktop_install(std::make_unique<HeadlessBackend>());
        return true;
    case DesktopKind::Best: {
        std::unique_ptr<DesktopBackend> terminal = make_term_backend();
        // Being available does not promise a backend: on null nothing is installed and the backend
        // active before stays.
        if (terminal == nullptr)
            return false;
        desktop_install(std::move(terminal));
        return true;
    }
    }
    return false;
}

}  // namespace quill
