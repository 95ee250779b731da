// A list model's observer for the tests: records each notice as a line and
// checks, at each one, that the model is in the state the notice claims (a
// row inserted is there and whole, a row about to come is not there yet).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cycle/list_model.hpp"

namespace orvel::test {

class ListRecorder : public ListObserver {
  public:
    explicit ListRecorder(ListModel& model) : model_(model) { model_.SetObserver(this); }
    ~ListRecorder() override { model_.SetObserver(nullptr); }
    ListRecorder(const ListRecorder&) = delete;
    ListRecorder& operator=(const ListRecorder&) = delete;

    std::vector<std::string> notices;
    // The rows as they were when the model said they were inserted.
    std::vector<ListRow> inserted;
    // Appended to each line: what else the test wants to see at that moment.
    std::function<std::string()> context;

    void RowsAboutToBeInserted(std::size_t first, std::size_t last) override {
        EXPECT_EQ(first, model_.Count()) << "rows are appended";
        before_ = model_.Count();
        Note("about to insert " + Range(first, last));
    }
    void RowsInserted(std::size_t first, std::size_t last) override {
        EXPECT_EQ(model_.Count(), before_ + (last - first + 1));
        for (std::size_t i = first; i <= last && i < model_.Count(); ++i)
            inserted.push_back(model_[i]);
        Note("inserted " + Range(first, last));
    }
    void RowsAboutToBeRemoved(std::size_t first, std::size_t last) override {
        EXPECT_LT(last, model_.Count());
        before_ = model_.Count();
        Note("about to remove " + Range(first, last));
    }
    void RowsRemoved(std::size_t first, std::size_t last) override {
        EXPECT_EQ(model_.Count() + (last - first + 1), before_);
        Note("removed " + Range(first, last));
    }
    void RowChanged(std::size_t row, RowPart part, std::size_t subItem) override {
        EXPECT_LT(row, model_.Count());
        const char* names[] = {"caption", "check", "image", "sub-item "};
        std::string what = names[static_cast<int>(part)];
        if (part == RowPart::SubItem) what += std::to_string(subItem);
        Note("changed " + std::to_string(row) + " " + what);
    }
    void ModelAboutToBeReset() override { Note("about to reset"); }
    void ModelReset() override {
        EXPECT_TRUE(model_.Empty());
        Note("reset");
    }
    void FocusChanged(int row) override {
        EXPECT_EQ(model_.Focused(), row);
        Note("focus " + std::to_string(row));
    }

  private:
    ListModel& model_;
    std::size_t before_ = 0;

    static std::string Range(std::size_t first, std::size_t last) {
        return first == last ? std::to_string(first)
                             : std::to_string(first) + "-" + std::to_string(last);
    }
    void Note(std::string line) { notices.push_back(context ? line + context() : line); }
};

}  // namespace orvel::test
