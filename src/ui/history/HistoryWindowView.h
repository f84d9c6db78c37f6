#pragma once

#include <QWidget>

class HistoryWindowModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The window "Verlauf", 640 x 520 at first, centred: the search, the list of
// past dictations, the chosen one's text and its buttons. Holds no logic:
// everything it shows and does is the model's.
class HistoryWindowView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryWindowView)

public:
    explicit HistoryWindowView(HistoryWindowModel& model, QWidget* parent = nullptr);

    // Shows the window (centred the first time) and brings it to the front.
    void present();

private:
    void refresh();
    void confirmClearAll();

    HistoryWindowModel& m_model;
    QLineEdit* m_search;
    QLabel* m_count;
    QStackedWidget* m_listOrEmpty;
    QListWidget* m_list;
    QLabel* m_empty;
    QLabel* m_delivery;
    QPlainTextEdit* m_detail;
    QCheckBox* m_raw;
    QPushButton* m_copy;
    QPushButton* m_pasteAgain;
    QPushButton* m_correct;
    QPushButton* m_remove;
    QPushButton* m_clearAll;
    bool m_placed = false;
};
