#pragma once

#include <QQuickItem>
#include <QString>

#include <algorithm>
#include <vector>

namespace bench_support {

// An item by its object name, searched through the visual tree: the pages of the main window are
// no QObject children of its content. Null when there is none.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr || root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The value below which the fraction `p` of the samples lies; 0 without samples.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(values.size() * p))];
}

} // namespace bench_support
