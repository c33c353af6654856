/*
 * Links parameters and groups in both directions: a group holds references to its parameters, and
 * a parameter's change is announced to its parents through weak links. Adding and clearing have to
 * keep both sides in step.
 */
#include "ofParameter.h"

#include <algorithm>
#include <array>

// Different names can end up equal: "a.b" and "a b" both become "a_b".
std::string ofAbstractParameter::escape(const std::string& name) {
    static constexpr std::array<char, 14> replaced{' ', '<', '>', '{', '}', '[', ']', ',', '(', ')', '/', '\\', '.', '#'};
    std::string escaped = name;
    std::replace_if(
        escaped.begin(), escaped.end(),
        [](char c) { return std::find(replaced.begin(), replaced.end(), c) != replaced.end(); }, '_');
    return escaped;
}

void of_parameter_detail::tell_parents(const std::vector<std::weak_ptr<GroupData>>& parents,
                                       ofAbstractParameter& changed) {
    // A copy, so a listener may regroup parameters while being told.
    auto snapshot = parents;
    for (auto& weak : snapshot) {
        // Locking keeps the parent alive while its listeners run, and parents already gone are
        // skipped.
        if (auto parent = weak.lock()) parent->parameterChangedE.notify(parent.get(), changed);
    }
}

ofParameterGroup::~ofParameterGroup() {
    // Copies share data_, so only the last holder detaches the parameters.
    if (data_.use_count() == 1) clear();
}

std::string ofParameterGroup::getEscapedName() const {
    return data_->name.empty() ? std::string("group") : ofAbstractParameter::escape(data_->name);
}

void ofParameterGroup::add(ofAbstractParameter& parameter) {
    auto reference = parameter.newReference();
    reference->addParent(data_);
    data_->parameters.push_back(std::move(reference));
}

void ofParameterGroup::clear() {
    for (auto& parameter : data_->parameters) parameter->removeParent(data_.get());
    data_->parameters.clear();
}
