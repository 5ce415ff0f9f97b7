#!/usr/bin/env python3
"""Writes viewing_groups_ts.json: the translations of the chart's display-group texts.

    python3 make_viewing_groups_ts.py > viewing_groups_ts.json

One object; each member is a display-group key ("viewing_group.N" or "texts.N") whose value
holds the text in every language the console offers ("en-EN" never empty, "ru-RU" empty
where no translation has been made yet). The console shows the scene's own text wherever a
translation is empty or missing.

Covered: the groups the chart-objects page and the button panels name, every group of the
chart-engine stand-in's trees, and the presentation library's groups listed below. Not yet
covered: the rest of the presentation library's viewing-group list.
"""
import json

# key: (en-EN, ru-RU)
GROUPS = {
    # Display base
    "viewing_group.2": ("Drying line", "Линия осыхания"),
    "viewing_group.10000": ("Display base", "Базовое отображение"),
    "viewing_group.11000": ("Information about the chart display", "Информация об отображении карты"),
    "viewing_group.12010": ("Land and coastline", "Суша и береговая линия"),
    "viewing_group.13030": ("Depth areas", "Районы глубин"),
    "viewing_group.14010": ("Isolated dangers", "Отдельные опасности"),
    # Standard display
    "viewing_group.20000": ("Standard display", "Стандартное отображение"),
    "viewing_group.21010": ("Unknown", "Неизвестно"),
    "viewing_group.21030": ("Chart scale boundaries", "Границы масштаба карт"),
    "viewing_group.21040": ("Over scale data (OVERSCO1)", "Данные в крупном масштабе (OVERSCO1)"),
    "viewing_group.22220": ("Landmarks", "Ориентиры"),
    "viewing_group.26050": ("Harbour installations", "Портовые сооружения"),
    "viewing_group.27010": ("Buoys and beacons", "Буи и знаки"),
    "viewing_group.27070": ("Lights", "Огни"),
    # Other
    "viewing_group.31000": ("Data quality and magnetics", "Качество данных и магнетизм"),
    "viewing_group.31010": ("Accuracy", "Точность"),
    "viewing_group.31011": ("Accuracy symbols", "Символы точности"),
    "viewing_group.31030": ("Information from attributes INFORM", "Информация из атрибутов INFORM"),
    "viewing_group.31031": ("Information from attributes TXTDSC", ""),
    "viewing_group.31032": ("Information from attributes NTXTDS", ""),
    "viewing_group.31033": ("Highlight document", "Выделение документов"),
    "viewing_group.31080": ("Magnetic variation", "Магнитное склонение"),
    "viewing_group.32400": ("Port features", "Портовые объекты"),
    "viewing_group.32410": ("Port features: berths", ""),
    "viewing_group.32440": ("Port features: moorings", ""),
    "viewing_group.33010": ("Soundings (SOUNDG)", "Отметки глубин (SOUNDG)"),
    "viewing_group.33020": ("Depth contours", "Изобаты"),
    "viewing_group.33021": ("Safety contour labels", "Подписи изобаты безопасности"),
    "viewing_group.33022": ("Contour labels", "Подписи изобат"),
    "viewing_group.33040": ("Seabed: obstructions", ""),
    "viewing_group.34000": ("Seabed and cables", "Грунт и кабели"),
    "viewing_group.34010": ("Seabed", "Грунт"),
    "viewing_group.34020": ("Seabed: nature of surface", ""),
    "viewing_group.34070": ("Cables, pipelines", "Кабели, трубопроводы"),
    "viewing_group.36000": ("Administrative areas", "Административные районы"),
    "viewing_group.36010": ("Territorial sea", ""),
    "viewing_group.36020": ("Contiguous zone", ""),
    "viewing_group.36040": ("Fishing zone", ""),
    "viewing_group.36050": ("Exclusive economic zone", ""),
    "viewing_group.101000": ("AIO Notices", "Извещения AIO"),
    "viewing_group.101010": ("AIO No Information Notice", ""),
    "viewing_group.101020": ("AIO Temporary Notice", ""),
    "viewing_group.101030": ("AIO Preliminary Notice", ""),
    "viewing_group.101040": ("AIO ENC Preliminary Notice", ""),
    # Mariner's and navigation objects
    "viewing_group.315": ("Generic Object, V-AIS", ""),
    # Text groups
    "texts.10": ("Text", "Текст"),
    "texts.11": ("Important text", "Важный текст"),
    "texts.20": ("Other text", "Прочий текст"),
    "texts.21": ("Names", "Названия"),
    "texts.23": ("Light description", "Характеристики огней"),
    "texts.24": ("Note on chart data", ""),
    "texts.25": ("Nature of seabed", "Характер грунта"),
    "texts.26": ("Geographic names", "Географические названия"),
    "texts.27": ("Value of magnetic variation", ""),
    "texts.28": ("Height of islet or land feature", ""),
    "texts.29": ("Berth number", "Номера причалов"),
    "texts.30": ("National language text", ""),
    "texts.31": ("Other names", ""),
    "texts.50": ("Mariner's notes", "Заметки судоводителя"),
    "texts.51": ("Route leg bearing", "Курс на участке маршрута"),
}


def main():
    out = {}
    for key, (en, ru) in GROUPS.items():
        assert en, key
        out[key] = {"en-EN": en, "ru-RU": ru}
    print(json.dumps(out, ensure_ascii=False, indent=1, sort_keys=False))


if __name__ == "__main__":
    main()
