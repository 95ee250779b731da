// The "Bouncing Templates" page (a selector and an editor per kind, the
// save question when an edited editor is left) and the "Zarovovezu" page
// (the overweight-message option, its size limit and the current Heavy
// template). The template book decides; these only show and forward.
#pragma once

#include <QWidget>
#include <map>

#include "app/bridge/option_binding.hpp"
#include "cycle/template_book.hpp"
#include "platform/prompt.hpp"

class QComboBox;
class QPlainTextEdit;

namespace orvel::gui {

class BouncingTemplatesPage : public QWidget {
    Q_OBJECT
  public:
    BouncingTemplatesPage(TemplateBook& book, Prompt& prompt, QWidget* parent = nullptr);

    // Every selector and editor shows the book again (a menu may have
    // chosen another template).
    void ShowBook();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct KindControls {
        QComboBox* selector = nullptr;
        QPlainTextEdit* editor = nullptr;
    };
    TemplateBook& book_;
    Prompt& prompt_;
    std::map<TemplateKind, KindControls> controls_;
    bool showing_ = false;  // the page fills its controls: no edit to forward

    QWidget* MakeKindPage(TemplateKind kind);
    void ShowKind(TemplateKind kind);
    void ShowText(TemplateKind kind);
};

class ZarovovezuPage : public QWidget {
    Q_OBJECT
  public:
    ZarovovezuPage(TemplateBook& book, config::Options& options, QWidget* parent = nullptr);

    // Going to the page: the selected Heavy template's name into the box.
    void CopyHeavyTemplateName();

  private:
    TemplateBook& book_;
    OptionBinder binder_;
    QComboBox* templateBox_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};

}  // namespace orvel::gui
