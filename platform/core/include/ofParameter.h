#pragma once
// Named values with change events. Copies of a parameter share one value, so a control bound
// to a parameter and the parameter itself see and announce the same assignments.

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ofEvent.h"
#include "ofUtils.h"

class ofAbstractParameter;

namespace of_parameter_detail {

struct GroupData;

// Clears a parameter's "notifying" mark however its delivery ends.
class NotifyingMark {
public:
    explicit NotifyingMark(bool& mark) : mark_(mark) { mark_ = true; }
    ~NotifyingMark() { mark_ = false; }
    NotifyingMark(const NotifyingMark&) = delete;
    NotifyingMark& operator=(const NotifyingMark&) = delete;

private:
    bool& mark_;
};

void tell_parents(const std::vector<std::weak_ptr<GroupData>>& parents, ofAbstractParameter& changed);

}  // namespace of_parameter_detail

class ofParameterGroup;

class ofAbstractParameter {
public:
    virtual ~ofAbstractParameter() = default;

    virtual std::string getName() const = 0;
    virtual void setName(const std::string& name) = 0;
    // The name as it stands in a settings file: blanks and the characters <>{}[],()/\.# become "_".
    virtual std::string getEscapedName() const { return escape(getName()); }

    virtual std::string toString() const = 0;
    // Assigns the value read from text (notifying like any other assignment).
    virtual void fromString(const std::string& text) = 0;

    // A new parameter object sharing this one's value.
    virtual std::shared_ptr<ofAbstractParameter> newReference() const = 0;
    virtual bool isReferenceTo(const ofAbstractParameter& other) const = 0;

    template <class Parameter>
    bool isOfType() const { return dynamic_cast<const Parameter*>(this) != nullptr; }
    template <class Parameter>
    Parameter& cast() { return dynamic_cast<Parameter&>(*this); }
    template <class Parameter>
    const Parameter& cast() const { return dynamic_cast<const Parameter&>(*this); }

    static std::string escape(const std::string& name);

protected:
    friend class ofParameterGroup;
    virtual void addParent(const std::shared_ptr<of_parameter_detail::GroupData>& parent) = 0;
    virtual void removeParent(const of_parameter_detail::GroupData* parent) = 0;
};

template <class T>
class ofParameter : public ofAbstractParameter {
public:
    using value_type = T;

    ofParameter() : value_(std::make_shared<Value>()) {}
    explicit ofParameter(const T& value) : ofParameter() { value_->value = value; }
    ofParameter(const std::string& name, const T& value) : ofParameter(value) { value_->name = name; }
    ofParameter(const std::string& name, const T& value, const T& min, const T& max) : ofParameter(name, value) {
        value_->min = min;
        value_->max = max;
    }

    const T& get() const { return value_->value; }
    operator const T&() const { return value_->value; }
    const T* operator->() const { return &value_->value; }

    ofParameter& operator=(const T& value) { return set(value); }

    // Stores the value and tells the listeners and parent groups, changed or not. While the
    // parameter is telling its listeners, a further assignment is stored and told to nobody.
    ofParameter& set(const T& value) {
        if (value_->notifying) {
            value_->value = value;
            return *this;
        }
        of_parameter_detail::NotifyingMark mark(value_->notifying);
        value_->value = value;
        value_->changedE.notify(this, value_->value);
        of_parameter_detail::tell_parents(value_->parents, *this);
        return *this;
    }
    ofParameter& set(const std::string& name, const T& value) {
        setName(name);
        return set(value);
    }
    // Name, then value (notifying), then the range, which nobody is told of and nothing clamps to.
    ofParameter& set(const std::string& name, const T& value, const T& min, const T& max) {
        set(name, value);
        setMin(min);
        setMax(max);
        return *this;
    }

    void setMin(const T& min) { value_->min = min; }
    void setMax(const T& max) { value_->max = max; }
    const T& getMin() const { return value_->min; }
    const T& getMax() const { return value_->max; }

    std::string getName() const override { return value_->name; }
    void setName(const std::string& name) override { value_->name = name; }

    std::string toString() const override { return ofToString(value_->value); }
    void fromString(const std::string& text) override { set(ofFromString<T>(text)); }

    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameter<T>>(*this);
    }
    bool isReferenceTo(const ofAbstractParameter& other) const override {
        auto* same_type = dynamic_cast<const ofParameter<T>*>(&other);
        return same_type != nullptr && same_type->value_ == value_;
    }

    void makeReferenceTo(ofParameter& other) { value_ = other.value_; }

    template <class Listener, class Method>
    void addListener(Listener* listener, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        ofAddListener(value_->changedE, listener, method, priority);
    }
    template <class Listener, class Method>
    void removeListener(Listener* listener, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        ofRemoveListener(value_->changedE, listener, method, priority);
    }

    ofEvent<T>& changedEvent() { return value_->changedE; }
    std::size_t getNumListeners() const { return value_->changedE.size(); }

private:
    struct Value {
        T value{};
        T min = default_min();
        T max = default_max();
        std::string name;
        ofEvent<T> changedE;
        bool notifying = false;
        std::vector<std::weak_ptr<of_parameter_detail::GroupData>> parents;
    };

    static T default_min() {
        if constexpr (std::is_arithmetic_v<T>) return std::numeric_limits<T>::lowest();
        else return T{};
    }
    static T default_max() {
        if constexpr (std::is_arithmetic_v<T>) return std::numeric_limits<T>::max();
        else return T{};
    }

    void addParent(const std::shared_ptr<of_parameter_detail::GroupData>& parent) override {
        value_->parents.push_back(parent);
    }
    void removeParent(const of_parameter_detail::GroupData* parent) override {
        std::erase_if(value_->parents, [parent](const auto& weak) {
            auto locked = weak.lock();
            return !locked || locked.get() == parent;
        });
    }

    std::shared_ptr<Value> value_;
};

namespace of_parameter_detail {

struct GroupData {
    std::string name;
    std::vector<std::shared_ptr<ofAbstractParameter>> parameters;
    ofEvent<ofAbstractParameter> parameterChangedE;
};

}  // namespace of_parameter_detail

// An ordered list of parameters: what a panel shows, saves and loads. Copies share the list.
class ofParameterGroup {
public:
    ofParameterGroup() : data_(std::make_shared<of_parameter_detail::GroupData>()) {}
    ~ofParameterGroup();
    ofParameterGroup(const ofParameterGroup&) = default;
    ofParameterGroup& operator=(const ofParameterGroup&) = default;

    void setName(const std::string& name) { data_->name = name; }
    std::string getName() const { return data_->name; }
    // The group's name as it stands in a settings file; "group" when the name is empty.
    std::string getEscapedName() const;

    // Appends a parameter sharing the given one's value, and becomes one of its parents.
    void add(ofAbstractParameter& parameter);
    void clear();

    std::size_t size() const { return data_->parameters.size(); }
    ofAbstractParameter& get(std::size_t position) { return *data_->parameters.at(position); }
    const ofAbstractParameter& get(std::size_t position) const { return *data_->parameters.at(position); }
    ofAbstractParameter& operator[](std::size_t position) { return get(position); }
    const ofAbstractParameter& operator[](std::size_t position) const { return get(position); }

    auto begin() { return data_->parameters.begin(); }
    auto end() { return data_->parameters.end(); }
    auto begin() const { return data_->parameters.cbegin(); }
    auto end() const { return data_->parameters.cend(); }

    // Told of every assignment of a parameter of the group.
    ofEvent<ofAbstractParameter>& parameterChangedE() { return data_->parameterChangedE; }

private:
    std::shared_ptr<of_parameter_detail::GroupData> data_;
};
