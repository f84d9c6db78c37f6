#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

// Tells once, at start, that the desktop shows no system tray and how
// Talvinko is reached then. It comes without being asked for, while the user
// may already be dictating into another window: it never takes the focus.
class NoTrayNotice final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoTrayNotice)

public:
    explicit NoTrayNotice(QObject* parent = nullptr);
    ~NoTrayNotice() override;

    void show();
    // Dictations end with a second press of the key (no release reported);
    // an open notice says so from then on.
    void setSecondPressEnds(bool secondPressEnds);

    // How to dictate and how to reach the menu without a tray.
    static QString explanation(bool secondPressEnds);

    // The open notice; null once closed or before show().
    QMessageBox* box() const { return m_box; }

private:
    QPointer<QMessageBox> m_box;
    bool m_secondPressEnds = false;
};
