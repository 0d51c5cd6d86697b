$(document).ready(function () {
    // Search filter: the chosen concept is shown in the button and kept in the hidden input.
    $('.search-panel .dropdown-menu').find('a').click(function (e) {
        e.preventDefault();
        var param = $(this).attr('href').replace('#', '');
        var concept = $(this).text();
        $('#search_concept').text(concept);
        $('#search_param').val(param);
    });

    // Links whose target is this very page (the avatar, the account menu) do what their click says and
    // leave the page as it is: a reload would start it over (its introduction again, its hidden buttons back).
    $(document).on('click', 'a[href=""]', function (e) {
        e.preventDefault();
    });

    // Account menu.
    $('.dropdown').hover(function () {
        $(this).find('.login-inner').stop(true, true).fadeIn('fast');
        $(this).toggleClass('open');
        $('#overlay').show();
    }, function () {
        $(this).find('.login-inner').stop(true, true).fadeOut('fast');
        $(this).toggleClass('open');
        $('#overlay').hide();
    });

    // Covers and banners carry their real address in data-src.
    new LazyLoad();

    $('.multiple-items').slick({
        lazyLoad: 'ondemand',
        infinite: true,
        slidesToShow: 6,
        slidesToScroll: 6
    });
    $('.banner').slick({
        lazyLoad: 'ondemand',
        infinite: true,
        dots: true,
        autoplay: true,
        autoplaySpeed: 2000,
        arrows: false
    });

    $('.rating-detail').rating({
        glyphicon: false,
        ratingClass: 'rating-fa',
        size: 'xs',
        step: 1,
        showClear: false,
        showCaption: false,
        readOnly: true,
        // The plugin's own names for the star markup and the read-only state.
        readonly: true,
        containerClass: 'rating-fa',
        filledStar: '<i class="fas fa-star"></i>',
        emptyStar: '<i class="far fa-star"></i>'
    });

    $('.menu-kategori').click(function () {
        $('html, body').animate({ scrollTop: $('#kategori').offset().top }, 'slow');
    });
});
