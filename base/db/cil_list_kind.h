// Which list of the product database a reader reads.
//
// The shapes a list may hold depend on where it lies: a version line starts
// a version in a product's version list, but a work version's own list holds
// that version's records alone, and a work version's records never follow
// its line in the product's list. A reader says which list it opens, so that
// the check of the list's records (CilListCheck) refuses what no writer puts
// there: a shape the readers would take two ways.
#pragma once

enum class CilListKind {
  kAny,          // a line alone, or a list of no known place (a copy handed in)
  kProductList,  // the product list (the base file)
  kVersionList,  // a product's version list (its cil.cil)
  kWorkList,     // a work version's own list
};
