/*
 * Carries out the delivery window's commands on its model. Each command sets its fields and then
 * calls Changed, which tells the window observer exactly once. Texts meant for the focused queue
 * row go through the queue instead, whose own observer hears of that row. The progress setters all
 * end in SetProgress, so any change of the bar is a single notification.
 */
#include "cycle/delivery_window.hpp"

namespace orvel {

void DeliveryWindow::Changed() const {
    observer_.Notify([](DeliveryObserver& o) { o.DeliveryWindowChanged(); });
}

void DeliveryWindow::Show() {
    visible_ = true;
    Changed();
}

void DeliveryWindow::Hide() {
    visible_ = false;
    Changed();
}

void DeliveryWindow::Close() {
    queue_.Clear();
    Hide();
}

void DeliveryWindow::SetAutoClose(bool on) {
    autoClose_ = on;
    Changed();
}

void DeliveryWindow::SetCaption(const std::string& caption) {
    caption_ = caption;
    Changed();
}

// A QueueRow text with no focused row changes nothing in the queue, yet the window observer is
// still told.
void DeliveryWindow::ShowProgress(ProgressKind kind, const std::string& text) {
    switch (kind) {
        case ProgressKind::Progress:
            progressLabel_ = text;
            break;
        case ProgressKind::AccountStats:
            accountStats_ = text;
            break;
        case ProgressKind::QueueRow:
            SetFocusedRowText(text);
            break;
    }
    Changed();
}

void DeliveryWindow::SetAccountStats(const std::string& text) {
    accountStats_ = text;
    Changed();
}

void DeliveryWindow::SetProgress(int max, int pos) {
    progressMax_ = max;
    progressPos_ = pos;
    Changed();
}

void DeliveryWindow::SetProgressMax(int max) { SetProgress(max, progressPos_); }

void DeliveryWindow::SetProgressPos(int pos) { SetProgress(progressMax_, pos); }

void DeliveryWindow::StepProgress() { SetProgress(progressMax_, progressPos_ + 1); }

// Both buttons stay disabled until EnableButtons runs; that disabled state is how the run later
// learns of the press.
void DeliveryWindow::CancelAll() {
    cancelAllEnabled_ = skipOneEnabled_ = false;
    SetFocusedRowText(kAllCancelledText);
    Changed();
}

void DeliveryWindow::SkipOne() {
    skipOneEnabled_ = false;
    SetFocusedRowText(kSkippedText);
    Changed();
}

void DeliveryWindow::EnableButtons() {
    cancelAllEnabled_ = skipOneEnabled_ = true;
    Changed();
}

void DeliveryWindow::EnableSkipOne() {
    skipOneEnabled_ = true;
    Changed();
}

void DeliveryWindow::EnableCancelAll() {
    cancelAllEnabled_ = true;
    Changed();
}

// Sub-item 1 is the "Message Processing" column; with no focused row (-1) no row is touched.
void DeliveryWindow::SetFocusedRowText(const std::string& text) {
    if (const int f = queue_.Focused(); f >= 0)
        queue_.SetSubItem(static_cast<std::size_t>(f), 1, text);
}

}  // namespace orvel
