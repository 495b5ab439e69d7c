/*
 * Builds a 100 by 50 freeform shape whose outline and triangular wrap polygon sit in shared
 * handles, for equality and sharing tests.
 */
#include "core_inline_object_fixtures.h"

namespace core_inline_object_fixtures {

InlineObject shape_with_freeform(Freeform freeform)
{
    InlineObject::Shape shape;
    shape.kind = ShapeKind::Freeform;
    shape.w = 100;
    shape.h = 50;
    shape.freeform = Shared<Freeform>(std::move(freeform));
    shape.placement.wrapPolygon = Shared<WrapPolygon>(WrapPolygon{.points = {{0, 0}, {21600, 0}, {0, 21600}}});
    return InlineObject{shape};
}

}
