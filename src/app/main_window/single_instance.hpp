// One orvel per user: the first start listens on a local socket private to
// the user; a later start finds it, asks it to bring its window forward and
// ends without a window.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace orvel::gui {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name`: the socket's full path; the user's own by default.
    explicit SingleInstance(QString name = UserSocketName());

    // The socket of this user: in the user's runtime folder (private to
    // the user), else in the temporary folder with the user's id in its name.
    static QString UserSocketName();

    // True when another instance answered (it was asked to come forward).
    bool RaiseRunningInstance() const;
    // Starts answering later starts; false when the socket cannot be made.
    bool Listen();

  signals:
    // A later start asked this instance to come forward.
    void raiseRequested();

  private:
    QString name_;
    QLocalServer server_;

    // Whether an instance answers; with `raise` it is asked to come forward.
    bool Contact(bool raise) const;
};

}  // namespace orvel::gui
