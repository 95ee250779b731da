// A one-line label for texts that may be longer than the room it has (an
// account's address in the narrow left panel): what does not fit ends in
// "…", and the whole text is the label's tooltip. Always plain text.
#pragma once

#include <QLabel>
#include <QString>

namespace orvel::gui {

class ElidedLabel : public QLabel {
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString full_;
    void Elide();
};

}  // namespace orvel::gui
