/*
 * Specialises FieldCodec for the field types a component can register: `read` checks the shape of
 * a JSON value and throws LoadError when it does not fit, `write` turns the field back into JSON.
 * TypeBuilder::field picks the codec by the member's type and wraps both calls into a FieldInfo.
 * List and reference codecs hand the work on to the codec of what they hold, so an error inside a
 * list gains an item number at each level. Paths become objects through the LinkContext passed to
 * `read`.
 */
#pragma once

// How designer values in scene files become C++ fields, and how the fields are written back in
// the same shape for dumps (`write`). Included by registry.h.

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/json_text.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace golazor {

namespace codec_detail {

// Hands `v` back so that a check and the `get` after it fit in one expression. Reading 3 into a
// bool fails with "expected true or false, found 3".
inline const nlohmann::json& expect(const nlohmann::json& v, bool ok, const char* what) {
    if (!ok) throw LoadError(std::string("expected ") + what + ", found " + jsonBrief(v));
    return v;
}

/// A whole number that fits the game's 32-bit ints.
inline int wholeNumber(const nlohmann::json& v) {
    // 3.0 is refused here too, since the JSON library keeps it as a float.
    expect(v, v.is_number_integer(), "a whole number");
    // Each 64-bit form is compared in its own type: 18446744073709551615 read as int64_t would
    // turn into -1 and pass.
    const bool fits = v.is_number_unsigned()
                          ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                          : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                v.get<int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) throw LoadError(v.dump() + " is out of range for a 32-bit whole number");
    return v.get<int>();
}

/// A number that fits the game's 32-bit floats: a larger one would become infinite there.
inline float floatNumber(const nlohmann::json& v) {
    expect(v, v.is_number(), "a number");
    const double d = v.get<double>();
    // The message uses to_string because dump() writes a non-finite number as null.
    if (!std::isfinite(d)) throw LoadError(std::to_string(d) + " is not a finite number");
    // The check comes before the cast, as converting a double beyond the float range is undefined;
    // 1e39 stops here. Digits a float cannot hold are rounded without an error.
    if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw LoadError(v.dump() + " is out of range for a 32-bit float");
    return static_cast<float>(d);
}

template <int N>
glm::vec<N, float> vec(const nlohmann::json& v) {
    // The length must match exactly: neither a missing nor an extra number is accepted.
    expect(v, v.is_array() && v.size() == N, (std::to_string(N) + " numbers").c_str());
    glm::vec<N, float> out(0.0f);
    for (int i = 0; i < N; ++i) {
        try {
            out[i] = floatNumber(v[i]);
        } catch (const LoadError& e) {
            // Puts the index, counted from 0, before the reason: [1, "x", 3] gives "item 1:
            // expected a number, found "x"".
            throw LoadError("item " + std::to_string(i) + ": " + e.what());
        }
    }
    return out;
}

// The JSON library stores each float as a double, so 0.1f is dumped as 0.10000000149011612.
template <int N>
nlohmann::json vecJson(const glm::vec<N, float>& v) {
    nlohmann::json out = nlohmann::json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
    return out;
}

/// Euler degrees; angles a hair under 360 are written as 0, so a value does not flip between
/// 359.99998 and 0 from one frame to the next.
inline nlohmann::json eulerJson(const glm::vec3& degrees) {
    glm::vec3 d = degrees;
    // Each axis is folded by itself, and only from above: 359.9995 becomes 0 while 359.99 stays.
    for (int i = 0; i < 3; ++i)
        if (d[i] > 359.999f) d[i] = 0.0f;
    return vecJson(d);
}

// The two overloads let the Ref codec write objects and components with the same call; a component
// gives the path of its object.
inline std::string pathOf(const SceneObject& object) {
    return object.path();
}
inline std::string pathOf(const Component& component) {
    return component.object().path();
}

}  // namespace codec_detail

template <>
struct FieldCodec<bool> {
    static void read(const nlohmann::json& v, bool& out, LinkContext&) {
        out = codec_detail::expect(v, v.is_boolean(), "true or false").get<bool>();
    }
    static nlohmann::json write(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
    static void read(const nlohmann::json& v, int& out, LinkContext&) { out = codec_detail::wholeNumber(v); }
    static nlohmann::json write(int v) { return v; }
};

template <>
struct FieldCodec<float> {
    static void read(const nlohmann::json& v, float& out, LinkContext&) {
        out = codec_detail::floatNumber(v);
    }
    static nlohmann::json write(float v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static void read(const nlohmann::json& v, std::string& out, LinkContext&) {
        out = codec_detail::expect(v, v.is_string(), "a text").get<std::string>();
    }
    static nlohmann::json write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<glm::vec2> {
    static void read(const nlohmann::json& v, glm::vec2& out, LinkContext&) { out = codec_detail::vec<2>(v); }
    static nlohmann::json write(const glm::vec2& v) { return codec_detail::vecJson(v); }
};

template <>
struct FieldCodec<glm::vec3> {
    static void read(const nlohmann::json& v, glm::vec3& out, LinkContext&) { out = codec_detail::vec<3>(v); }
    static nlohmann::json write(const glm::vec3& v) { return codec_detail::vecJson(v); }
};

/// Colours are [r, g, b, a] fractions.
template <>
struct FieldCodec<glm::vec4> {
    static void read(const nlohmann::json& v, glm::vec4& out, LinkContext&) { out = codec_detail::vec<4>(v); }
    static nlohmann::json write(const glm::vec4& v) { return codec_detail::vecJson(v); }
};

/// Rotations are Euler angles in degrees.
template <>
struct FieldCodec<glm::quat> {
    static void read(const nlohmann::json& v, glm::quat& out, LinkContext&) {
        out = quatFromEuler(codec_detail::vec<3>(v));
    }
    // A quaternion keeps the rotation, not the angles it was made from, so a dump may show other
    // angles than the scene file for the same rotation.
    static nlohmann::json write(const glm::quat& v) { return codec_detail::eulerJson(eulerFromQuat(v)); }
};

template <>
struct FieldCodec<TemplateRef> {
    static void read(const nlohmann::json& v, TemplateRef& out, LinkContext& link) {
        out.name = codec_detail::expect(v, v.is_string(), "a template name").get<std::string>();
        // An unknown name throws LoadError while the fields are being read, before anything tries
        // to instantiate it.
        link.checkTemplate(out.name);
    }
    static nlohmann::json write(const TemplateRef& v) {
        return v.empty() ? nlohmann::json() : nlohmann::json(v.name);
    }
};

/// An object reference is its path in the scene (null for none).
template <>
struct FieldCodec<SceneObject*> {
    static void read(const nlohmann::json& v, SceneObject*& out, LinkContext& link) {
        if (v.is_null()) {
            // Null in the file overrides a default set by the class.
            out = nullptr;
            return;
        }
        // `resolve` returns a reference or throws, so a path that leads nowhere never ends up as a
        // null pointer.
        out = &link.resolve(codec_detail::expect(v, v.is_string(), "an object path").get<std::string>());
    }
};

/// A reference to a component or controller is the path of the object that carries it.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<T*> {
    static void read(const nlohmann::json& v, T*& out, LinkContext& link) {
        SceneObject* object = nullptr;
        FieldCodec<SceneObject*>::read(v, object, link);
        if (!object) {
            out = nullptr;
            return;
        }
        out = object->tryGet<T>();
        // The value is known to be a string here: null returned above, and any other kind was
        // refused by the object codec.
        if (!out) throw LoadError("'" + v.get<std::string>() + "' carries no component of the wanted kind");
    }
};

/// A kept reference reads like the plain pointer it wraps, and writes as null once its target is gone.
template <class T>
struct FieldCodec<Ref<T>> {
    static void read(const nlohmann::json& v, Ref<T>& out, LinkContext& link) {
        T* target = nullptr;
        // Reads into a plain pointer first, so a failed read leaves `out` as it was; the
        // assignment below then fetches the life flag of the target.
        FieldCodec<T*>::read(v, target, link);
        out = target;
    }
    static nlohmann::json write(const Ref<T>& v) {
        const T* target = v.get();
        return target ? nlohmann::json(codec_detail::pathOf(*target)) : nlohmann::json();
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const nlohmann::json& v, std::vector<T>& out, LinkContext& link) {
        codec_detail::expect(v, v.is_array(), "a list");
        // The list in the file replaces the defaults of the class instead of adding to them.
        out.clear();
        out.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // A separate item also serves std::vector<bool>, whose elements cannot bind to the
            // bool& that `read` takes.
            T item{};
            try {
                FieldCodec<T>::read(v[i], item, link);
            } catch (const LoadError& e) {
                // Indices stack up for nested values: in a list of vec3, [[1, 2, 3], ["x", 0, 0]]
                // gives "item 1: item 0: expected a number, found "x"".
                throw LoadError("item " + std::to_string(i) + ": " + e.what());
            }
            out.push_back(std::move(item));
        }
    }
    // Exists only when the items can be written. Without this condition TypeBuilder would take a
    // list of plain pointers as writable and the body would not compile; with it, `get` stays
    // empty for such a list.
    static nlohmann::json write(const std::vector<T>& v) requires requires(const T& item) {
        FieldCodec<T>::write(item);
    }
    {
        nlohmann::json out = nlohmann::json::array();
        for (const T& item : v) out.push_back(FieldCodec<T>::write(item));
        return out;
    }
};

}  // namespace golazor
