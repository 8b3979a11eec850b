/*
 * Converts between a check height and its edit form. Loading copies the name, the condition text,
 * the height and the description, and sets the button state to 0. Applying builds a new check
 * height from those fields, with manual preselect always false.
 */
#include "ui/CheckHeightHolder.h"

CheckHeightHolder CheckHeightHolder::from_checkHeight(const CheckHeight& checkHeight) {
    CheckHeightHolder form;
    form.name = checkHeight.getName();
    form.condition = checkHeight.primaryCondition.getCondition();
    form.height = checkHeight.getHeight();
    form.checkState = 0;
    form.description = checkHeight.description;
    return form;
}

CheckHeight CheckHeightHolder::to_checkHeight() const {
    CheckHeight checkHeight;
    checkHeight.setName(name);
    checkHeight.primaryCondition.setCondition(condition);
    checkHeight.setHeight(height);
    checkHeight.description = description;
    checkHeight.manualPreselect = false;
    return checkHeight;
}
