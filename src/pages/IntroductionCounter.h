#pragma once

namespace enarvi {

// 1 until the first home page of the run has been written (it opens the introduction dialog), then 2.
int &introductionCounter();

} // namespace enarvi
