#include "win/winchque.h"

#include <memory>

namespace quill {

namespace {

// One queued byte.
struct QueueNode {
    unsigned char c;                  // the byte
    bool sent;                        // appended while winch_set_sending was on
    std::unique_ptr<QueueNode> next;  // the newer one; null for the newest
};

std::unique_ptr<QueueNode> head;  // the oldest byte; null when the queue is empty
QueueNode *tail = nullptr;        // the newest byte; null when the queue is empty
int wait_count = 1;               // bytes the key reader waits for
bool sending = false;             // winch_set_sending
bool last_sent = false;           // winch_last_sent

}  // namespace

void winch_addch(int c) {
    auto node = std::make_unique<QueueNode>();
    node->c = static_cast<unsigned char>(c);
    node->sent = sending;
    QueueNode *added = node.get();
    if (tail == nullptr) {
        head = std::move(node);
    } else {
        tail->next = std::move(node);
    }
    tail = added;
}

int winch_getch() {
    if (head == nullptr) {
        return 0;
    }
    int c = head->c;
    last_sent = head->sent;
    std::unique_ptr<QueueNode> next = std::move(head->next);
    head = std::move(next);
    if (head == nullptr) {
        tail = nullptr;
    }
    return c;
}

void winch_set_sending(bool on) {
    sending = on;
}

bool winch_last_sent() {
    return last_sent;
}

int winch_getch_empty() {
    return head == nullptr ? 1 : 0;
}

int win_char_count() {
    return wait_count;
}

void win_char_reset() {
    wait_count = 1;
}

void win_char_wait(int count) {
    wait_count = count;
}

void winchque_reset() {
    // Unlinked one node at a time, so that a long queue does not free itself recursively.
    while (head != nullptr) {
        winch_getch();
    }
    wait_count = 1;
    sending = last_sent = false;
}

}  // namespace quill
