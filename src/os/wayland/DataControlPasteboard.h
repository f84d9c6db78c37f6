#pragma once

#include "os/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

class WaylandConnection;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

// The clipboard through the compositor's data-control protocol: reads and
// sets the selection without a window and without input of our own (Qt's
// Wayland clipboard drops a change unless our window has just had input).
// Works on the compositors that offer `zwlr_data_control_manager_v1`
// (wlroots desktops, KDE Plasma).
class DataControlPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataControlPasteboard)

public:
    // The longest we wait for another program to hand over its clipboard.
    static constexpr int transferTimeoutMs = 1000;

    explicit DataControlPasteboard(WaylandConnection& connection, QObject* parent = nullptr);
    ~DataControlPasteboard() override;

    // False when the compositor offers no data control.
    bool isAvailable() const { return m_device != nullptr; }

    long long changeCount() const override { return m_changeCount; }
    std::optional<QString> string() const override;
    bool ownsContent() const override;
    void setString(const QString& text) override;
    std::unique_ptr<QMimeData> snapshot() const override;
    // Asks for every format at once and reads the answers on a worker
    // thread, all against one deadline of transferTimeoutMs.
    void takeSnapshot(SnapshotReady ready) override;
    void restore(const QMimeData& data) override;

private:
    struct Offer {
        zwlr_data_control_offer_v1* offer = nullptr;
        QStringList formats;
    };

    static void dataOffer(void* data, zwlr_data_control_device_v1* device, zwlr_data_control_offer_v1* offer);
    static void selection(void* data, zwlr_data_control_device_v1* device, zwlr_data_control_offer_v1* offer);
    static void finished(void* data, zwlr_data_control_device_v1* device);
    static void primarySelection(void* data, zwlr_data_control_device_v1* device, zwlr_data_control_offer_v1* offer);
    static void offerFormat(void* data, zwlr_data_control_offer_v1* offer, const char* mimeType);
    static void send(void* data, zwlr_data_control_source_v1* source, const char* mimeType, std::int32_t fd);
    static void cancelled(void* data, zwlr_data_control_source_v1* source);

    // Brings the selection up to date with everything the compositor did.
    void sync() const;
    // Puts `formats` on the clipboard as ours; empty clears it.
    void own(QList<std::pair<QString, QByteArray>> formats);
    QByteArray receive(const QString& format) const;
    // Asks the selection's owner for `format`; the answer comes through the
    // returned pipe's reading end (-1 when no pipe could be made).
    int request(const QString& format) const;
    // Reads every pipe to its end or until the deadline, and closes them.
    static QList<QByteArray> readAll(const QList<int>& pipes, int timeoutMs);
    // Our own content, as a snapshot takes it.
    std::unique_ptr<QMimeData> ownCopy() const;
    void dropOffer(zwlr_data_control_offer_v1* offer);

    WaylandConnection& m_connection;
    zwlr_data_control_device_v1* m_device = nullptr;
    // Offers announced but not yet the selection, and the selection.
    std::map<zwlr_data_control_offer_v1*, QStringList> m_offers;
    zwlr_data_control_offer_v1* m_selection = nullptr;
    // What we put on the clipboard, while it is there.
    zwlr_data_control_source_v1* m_ownSource = nullptr;
    QList<std::pair<QString, QByteArray>> m_ownFormats;
    // While we set the selection: our own change is counted when we make
    // it, not again when its news comes back.
    bool m_ownChangeInFlight = false;
    long long m_changeCount = 0;
};
