// textures.cpp - the texture slot table.
#include "images/textures.h"

TexturesRecord Textures;
