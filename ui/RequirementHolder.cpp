/*
 * Copies a requirement into the editor's form and back, field by field, taking each condition as
 * its text. The secondary condition counts as in use unless its text is exactly "1", and
 * to_requirement writes "1" back when it is not in use, so an unused condition stays "1" through a
 * round trip. The five check states are neither read nor written here.
 */
#include "ui/RequirementHolder.h"

RequirementHolder RequirementHolder::from_requirement(const Requirement& requirement) {
    RequirementHolder form;
    form.name = requirement.getName();
    form.primaryCondition = requirement.primaryCondition.getCondition();
    form.secondaryCondition = requirement.secondaryCondition.getCondition();
    form.beginConditionMarker = requirement.beginConditionMarker.getCondition();
    form.endConditionMarker = requirement.endConditionMarker.getCondition();
    form.secondaryConditionMarker = requirement.secondaryConditionMarker.getCondition();
    form.useSecondaryCondition = form.secondaryCondition != "1";
    form.tolerance = requirement.tolerance;
    form.type = requirement.type;
    form.description = requirement.description;
    return form;
}

Requirement RequirementHolder::to_requirement() const {
    Requirement requirement;
    requirement.setName(name);
    requirement.primaryCondition.setCondition(primaryCondition);
    requirement.beginConditionMarker.setCondition(beginConditionMarker);
    requirement.endConditionMarker.setCondition(endConditionMarker);
    requirement.secondaryConditionMarker.setCondition(secondaryConditionMarker);
    requirement.secondaryCondition.setCondition(useSecondaryCondition ? secondaryCondition : "1");
    requirement.tolerance = tolerance;
    requirement.description = description;
    requirement.type = type;
    return requirement;
}
