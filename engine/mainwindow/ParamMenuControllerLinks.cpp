/*
 * Answers the generic-link question from the running engine's mappings: false while there is no
 * engine object, and one function-local static, built on first use, serves the callers.
 */
#include "engine/mainwindow/ParamMenuControllerLinks.h"

#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"

bool TEngineParamMenuControllerLinks::HasGenericLink(int32_t EventID)
{
    return EngineObjects && EngineObjects->GenericMappings().Mappings().HasGenericLink(EventID);
}

TEngineParamMenuControllerLinks& EngineParamMenuControllerLinks()
{
    static TEngineParamMenuControllerLinks Links;
    return Links;
}
