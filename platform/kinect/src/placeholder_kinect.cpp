// placeholder until the piece lands
