// Layers: the model objects views draw with, which the renderer paints. A layer has bounds in
// its own coordinates, a position of its centre in its superlayer's, and the properties below;
// sublayers draw by zPosition, then in the order they were added. TextLayer sets a text,
// ShapeLayer fills and strokes a path. Nothing here draws: the renderer reads these records.
//
//     auto tile = std::make_shared<Layer>();
//     tile->bounds = {{0, 0}, {48, 48}};
//     tile->position = {30, 30};
//     tile->cornerRadius = 10;
//     tile->masksToBounds = true;
//     tile->addSublayer(label);
//     tile->addAnimation("bounce", bounce);
//
// Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/windows/Animation.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

// How contents fill the bounds: stretched, or fitted whole and centred.
enum class Gravity { resize, resizeAspect, center };
enum class Filter { nearest, linear, trilinear };

class Layer : public std::enable_shared_from_this<Layer> {
  public:
    Rect bounds{};
    // The centre, in the superlayer's coordinates.
    Point position{};
    double zPosition = 0;
    bool hidden = false;
    float opacity = 1;
    std::optional<Color> background{};
    double cornerRadius = 0;
    bool continuousCorners = false;
    double borderWidth = 0;
    Color borderColor = Color::black();
    bool masksToBounds = false;
    std::shared_ptr<const Bitmap> contents{};
    Gravity gravity = Gravity::resize;
    double contentsScale = 1;
    Filter minFilter = Filter::linear;
    Filter magFilter = Filter::linear;
    // Its alpha keeps what the layer draws; it is drawn in the layer's own coordinates.
    std::shared_ptr<Layer> mask{};
    float shadowOpacity = 0;
    double shadowRadius = 3;
    Size shadowOffset{0, -3};
    Color shadowColor = Color::black();

    virtual ~Layer() = default;

    // Moves it from any superlayer it had to the end of this one's.
    void addSublayer(std::shared_ptr<Layer> layer);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<Layer>> &sublayers() const { return sublayers_; }
    Layer *superlayer() const { return superlayer_; }
    // The sublayers in the order they draw: by zPosition, then as added.
    std::vector<Layer *> drawingOrder() const;

    // Replaces an animation of the same key.
    void addAnimation(std::string key, LayerAnimation animation);
    void removeAnimation(const std::string &key);
    void removeAllAnimations() { animations_.clear(); }
    const LayerAnimation *animation(const std::string &key) const;
    const std::map<std::string, LayerAnimation> &animations() const { return animations_; }

    // The frame in the superlayer's coordinates: the bounds' size around the position.
    Rect frame() const;

  private:
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer *superlayer_ = nullptr;
    std::map<std::string, LayerAnimation> animations_;
};

class TextLayer final : public Layer {
  public:
    std::string text{};
    FontWeight weight = FontWeight::regular;
    double fontSize = 13;
    Color color = Color::black();
    TextAlignment align = TextAlignment::left;
    bool truncateEnd = false;
    bool wrapped = false;
};

class ShapeLayer final : public Layer {
  public:
    BezierPath path{};
    std::optional<Color> fill{};
    std::optional<Color> stroke{};
    double lineWidth = 1;
    std::vector<double> dash{};
    double dashPhase = 0;
    LineCap cap = LineCap::butt;
    // The part of the outline stroked, as fractions of its length (the busy ring's arc).
    double strokeStart = 0;
    double strokeEnd = 1;
};

// Groups changes to layers. With no implicit animations there is nothing to switch off; it is
// kept so that callers read as they were written.
struct LayerTransaction {
    explicit LayerTransaction(bool disableActions = true) { (void)disableActions; }
    LayerTransaction(const LayerTransaction &) = delete;
    LayerTransaction &operator=(const LayerTransaction &) = delete;
};

} // namespace moorlane::platform
