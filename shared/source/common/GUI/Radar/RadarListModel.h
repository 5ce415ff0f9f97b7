#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace velmora::ecs::gui {

// Four fixed radar picture presets. A value written through setData is kept and sent to the
// radar module as a setting of the preset's radar; nothing is read back. GUI thread only.
class RadarListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        nameRole = Qt::UserRole + 1,
        isRliRole,
        isReduceNoiseRole,
        powerRole,
        isPowerAutoRole,
        wavesRole,
        isWavesAutoRole,
        rainRole,
        brightRole,
        contrastRole,
        opacityRole,
    };

    struct RadarSettingsTmp {
        int id = 0;
        std::string name;
        bool isRli = false;
        bool isReduceNoise = false;
        int power = 0;
        bool isPowerAuto = false;
        int rain = 0;
        bool isWavesAuto = false;
        int waves = 0;
        int bright = 0;
        int contrast = 0;
        int opacity = 0;
    };

    explicit RadarListModel(QObject* parent = nullptr);

    void initialize() {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    // The radar setting a role is sent as; 0 for a role that is none of the model's.
    static int settingKey(int role);

private:
    std::vector<RadarSettingsTmp> m_radars;
};

} // namespace velmora::ecs::gui
