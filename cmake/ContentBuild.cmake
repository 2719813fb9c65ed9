# Generated content (voice lines, sound effects, textures) is built from committed recipes.
