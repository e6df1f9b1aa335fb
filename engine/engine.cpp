// The static engine library is made of the area object libraries it links.
