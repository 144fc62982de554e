// Resource names shared by the resource script and the code.
#pragma once

#define QUARVEL_SPLASH 2
