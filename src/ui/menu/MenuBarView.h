#pragma once

#include <QWidget>

#include <functional>

class MenuBarModel;
class QLabel;
class QPushButton;

// The tray panel: a small frameless popup, 320 wide, with the state, the
// accessibility warning, the last dictation and the entries of the model.
// It closes when the focus goes elsewhere, on Escape, and after every entry
// that leads elsewhere.
class MenuBarView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuBarView)

public:
    explicit MenuBarView(MenuBarModel& model, QWidget* parent = nullptr);

    static constexpr int panelWidth = 320;
    static constexpr int maximumTextLines = 4;

    // Opens the panel as a popup next to the tray icon, or at the pointer
    // when the tray reports no geometry (some StatusNotifier hosts).
    void popup(const QRect& trayGeometry);
    // Opens the panel as an ordinary window at the pointer, for a request
    // that came without a click (a second start from the application menu):
    // a popup would grab keyboard and mouse from whatever the user does next.
    // It closes when another window takes the focus.
    void present();

    // Where a panel of `size` goes: beside the icon on the side away from
    // the screen edge it sits on, else just below the pointer; always
    // inside `available`.
    static QPoint placement(const QRect& trayGeometry, const QPoint& pointer, const QSize& size,
                            const QRect& available);
    // `text` wrapped at `width` and cut after `maxLines` lines, the last one
    // ending in an ellipsis when something was cut.
    static QString cutToLines(const QString& text, const QFont& font, int width, int maxLines);

signals:
    // Each time the panel is shown.
    void panelShown();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshRows();
    void openAt(const QRect& trayGeometry, Qt::WindowFlags flags);
    QPushButton* entry(const QString& text, const QString& iconName, std::function<void()> action);

    MenuBarModel& m_model;
    QLabel* m_dot;
    QLabel* m_stateText;
    QLabel* m_recognitionNote;
    QWidget* m_warning;
    QWidget* m_transcription;
    QLabel* m_transcriptionText;
    QPushButton* m_settings;
    QPushButton* m_updates;
    QPushButton* m_history;
    QPushButton* m_pasteLast;
};
