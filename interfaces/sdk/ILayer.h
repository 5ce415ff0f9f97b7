#pragma once

// A layer of a scene. Users cast it to the layer's own interface and do nothing when the
// cast fails.
class ILayer {
public:
    virtual ~ILayer() = default;
    virtual bool setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
};
