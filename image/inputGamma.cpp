/*
 * Guards the tone-curve calls of lcms1::Transform against null and turns their success into 1 or
 * 0; a caller that needs the original input curves must read them before linearising.
 */
#include "image/inputGamma.h"

#include "image/utilities/OrvException.h"

namespace orv {

std::array<GAMMATABLE, 3> readInputGamma(lcms1::Transform* transform)
{
    if (!transform) {
        throw OrvException("orv::readInputGamma(): no transform");
    }
    if (transform->inputCurvesPlace() == lcms1::InputCurvesPlace::None) {
        // Two entries are enough for y = x, since values between them are interpolated on a
        // straight line.
        GAMMATABLE identity;
        identity.GammaTable = {0, 0xffff};
        return {identity, identity, identity};
    }
    return transform->inputCurves();
}

int lineariseInputGamma(lcms1::Transform* transform)
{
    if (!transform) {
        throw OrvException("orv::lineariseInputGamma(): no transform");
    }
    return transform->lineariseInput() ? 1 : 0;
}

int lineariseOutputGamma(lcms1::Transform* transform)
{
    if (!transform) {
        throw OrvException("orv::lineariseOutputGamma(): no transform");
    }
    return transform->lineariseOutput() ? 1 : 0;
}

} // namespace orv
