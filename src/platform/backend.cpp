#include "platform/backend.h"

#include <memory>

#include "platform/headless.h"

namespace quill {

// The one place that chooses a backend for a kind of desktop.
bool desktop_available(DesktopKind kind) {
    switch (kind) {
    case DesktopKind::Headless:
        return true;
    case DesktopKind::Best:
        return false;  // no backend for a real screen yet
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
    case DesktopKind::Best:
        return false;
    }
    return false;
}

}  // namespace quill
