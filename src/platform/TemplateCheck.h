#pragma once

#include <string>
#include <vector>

namespace moonbrew
{

class Scene;

// Checks that a copy of a template refers only to itself and to objects
// outside the template. Each template of a scene that has not started (so that
// nothing runs) is copied once, and every component of the copy is searched:
// the references its VisitFields lists, and, for a reference a behaviour's
// VisitFields leaves out, every pointer-sized word of the behaviour that the
// copy took over unchanged from the original (but for the texts it lists).
// Gives one line for each reference that still leads into a template; none
// when all is well.
std::vector<std::string> FindReferencesIntoTemplates(Scene& scene);

} // namespace moonbrew
