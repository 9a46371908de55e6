/*
 * Fetches sway's window tree and output list over its IPC socket and turns them into rectangles in
 * layout coordinates and output scales. swayRequest sends a frame made of the six-byte magic and
 * two 32-bit words (payload length 0, message type) in host byte order, checks the reply's
 * framing, then reads and parses its JSON payload. focusedNode and collectWindows walk the parsed
 * tree depth-first; collectWindows tags each window it keeps with a layer and the index at which
 * it was appended, and topmostFirst orders them by those. SwayWindows builds a new IpcConnection
 * on every query, so each answer reflects the session at that moment.
 */
#include "platform/wayland/sway_tree.h"

#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/wayland/ipc_connection.h"
#include "platform/wayland/window_stack.h"

namespace pelko::wayland {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = 6;
// Message types as sway's IPC numbers them: GET_OUTPUTS and GET_TREE; each reply must carry the
// same type back.
constexpr std::uint32_t kGetOutputs = 3;
constexpr std::uint32_t kGetTree = 4;

const JsonValue* focusedNode(const JsonValue& node, int depth) {
    // Caps recursion so that a maliciously or absurdly deep tree ends the search instead of
    // exhausting the stack.
    if (depth > 200) {
        return nullptr;
    }
    if (const JsonValue* f = node.member("focused");
        f && f->kind == JsonValue::Kind::Bool && f->boolean) {
        return &node;
    }
    // Tiled children are searched before floating ones, and the first focused node found wins.
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (const JsonValue* list = node.member(children);
            list && list->kind == JsonValue::Kind::Array) {
            for (const JsonValue& child : list->items) {
                if (const JsonValue* found = focusedNode(child, depth + 1)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

bool isWindow(const JsonValue& node) {
    const JsonValue* type = node.member("type");
    // Only containers of type "con" or "floating_con" count as windows, so a focused workspace or
    // output yields no rectangle.
    return type && (type->string == "con" || type->string == "floating_con");
}

// The outer rectangle of a window node: the title bar lies above the container's rectangle.
std::optional<Rect> outerRect(const JsonValue& node) {
    const JsonValue* rect = node.member("rect");
    if (!rect || rect->kind != JsonValue::Kind::Object) {
        return std::nullopt;
    }
    const JsonValue* deco = node.member("deco_rect");
    // Example: rect y 100, height 500, deco_rect height 24 gives a rectangle from y 76 with height
    // 524. The sums are done in long long, and rectAt clamps the edges to int.
    const int titleHeight = intOf(deco ? deco->member("height") : nullptr);
    return rectAt(intOf(rect->member("x")), (long long)intOf(rect->member("y")) - titleHeight,
                  intOf(rect->member("width")),
                  (long long)intOf(rect->member("height")) + titleHeight);
}

bool isTrue(const JsonValue* v) {
    return v && v->kind == JsonValue::Kind::Bool && v->boolean;
}

const std::vector<JsonValue>* children(const JsonValue& node, const char* name) {
    const JsonValue* list = node.member(name);
    return list && list->kind == JsonValue::Kind::Array ? &list->items : nullptr;
}

// Appends the windows on show under node to `windows`, the topmost of each layer first: the
// kind of the top-level container decides between floating and tiled.
void collectWindows(const JsonValue& node, bool inFloating, long long skipPid, int depth,
                    std::vector<StackedWindow>& windows) {
    if (depth > 200) {
        return;
    }
    const auto* nodes = children(node, "nodes");
    const auto* floats = children(node, "floating_nodes");
    // A node with neither tiled nor floating children is a leaf; only leaves are taken as windows.
    const bool leaf = (!nodes || nodes->empty()) && (!floats || floats->empty());
    if (leaf) {
        const JsonValue* pid = node.member("pid");
        if (!isWindow(node) || !isTrue(node.member("visible")) ||
            (pid && pid->kind == JsonValue::Kind::Number && intOf(pid) == skipPid)) {
            return;
        }
        if (const auto r = outerRect(node)) {
            // Full-screen mode beats floating: a full-screen window inside a floating container
            // still lands in the FullScreen layer.
            const WindowLayer layer = intOf(node.member("fullscreen_mode")) > 0
                                          ? WindowLayer::FullScreen
                                      : inFloating ? WindowLayer::Floating
                                                   : WindowLayer::Tiled;
            // The third field is the append index; topmostFirst sorts ascending on it within a
            // layer, so windows found earlier count as higher.
            windows.push_back({*r, layer, (long long)windows.size()});
        }
        return;
    }
    // Sway lists floating windows from the bottom of the stack up.
    if (floats) {
        // Walked in reverse so that the last-listed (topmost) floating window is appended first
        // and gets the smallest index.
        for (auto it = floats->rbegin(); it != floats->rend(); ++it) {
            collectWindows(*it, true, skipPid, depth + 1, windows);
        }
    }
    if (nodes) {
        for (const JsonValue& child : *nodes) {
            collectWindows(child, inFloating, skipPid, depth + 1, windows);
        }
    }
}

}  // namespace

std::optional<Rect> focusedWindowRect(const JsonValue& tree) {
    const JsonValue* node = focusedNode(tree, 0);
    if (!node) {
        return std::nullopt;
    }
    if (!isWindow(*node)) {
        return std::nullopt;
    }
    return outerRect(*node);
}

std::vector<Rect> visibleWindowRects(const JsonValue& tree, long long skipPid) {
    std::vector<StackedWindow> windows;
    collectWindows(tree, false, skipPid, 0, windows);
    return topmostFirst(std::move(windows));
}

std::optional<double> swayOutputScale(const JsonValue& outputs, int x, int y) {
    if (outputs.kind != JsonValue::Kind::Array) {
        unreadableAnswer();
    }
    for (const JsonValue& output : outputs.items) {
        const JsonValue* rect = output.member("rect");
        const JsonValue* scale = output.member("scale");
        const JsonValue* active = output.member("active");
        // An output matches only by its exact layout corner; a missing "active" counts as active,
        // and the scale must be a positive number.
        if (rect && rect->kind == JsonValue::Kind::Object && intOf(rect->member("x")) == x &&
            intOf(rect->member("y")) == y && (!active || isTrue(active)) && scale &&
            scale->kind == JsonValue::Kind::Number && scale->number > 0) {
            return scale->number;
        }
    }
    return std::nullopt;
}

namespace {

// Sends one message of type `type` without payload on sway's IPC socket and parses its answer.
JsonValue swayRequest(const std::string& socketPath, std::uint32_t type, const char* what,
                      int timeoutMs) {
    IpcConnection ipc(socketPath, "sway",
                      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
    char request[kMagicSize + 8];
    std::memcpy(request, kMagic, kMagicSize);
    // First word is the payload length (none here), second the message type.
    const std::uint32_t header[2] = {0, type};
    std::memcpy(request + kMagicSize, header, sizeof header);
    ipc.send({request, sizeof request});
    char answer[kMagicSize + 8];
    ipc.read(answer, sizeof answer);
    std::uint32_t answerHeader[2];
    std::memcpy(answerHeader, answer + kMagicSize, sizeof answerHeader);
    if (std::memcmp(answer, kMagic, kMagicSize) != 0 || answerHeader[1] != type ||
        answerHeader[0] > kMaxIpcAnswer) {
        ipc.fail(std::string("its IPC socket answered with something else than ") + what);
    }
    std::string payload(answerHeader[0], '\0');
    ipc.read(payload.data(), payload.size());
    return parseJson(payload);
}

}  // namespace

JsonValue swayWindowTree(const std::string& socketPath, int timeoutMs) {
    return swayRequest(socketPath, kGetTree, "its window tree", timeoutMs);
}

JsonValue swayOutputs(const std::string& socketPath, int timeoutMs) {
    return swayRequest(socketPath, kGetOutputs, "its outputs", timeoutMs);
}

double SwayWindows::outputScale(int x, int y, int wlScale) {
    // Falls back to wl_output's whole-number scale when no sway output matches the corner.
    return swayOutputScale(swayOutputs(m_socketPath, m_timeoutMs), x, y).value_or(wlScale);
}

}  // namespace pelko::wayland
